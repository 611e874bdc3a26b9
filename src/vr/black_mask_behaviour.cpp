/*
 * Keeps a quad facing the camera at a distance and size worked out from the camera's projection,
 * and passes the fade factor to its material. Start takes the camera once; Update then redoes
 * placement, opacity and visibility each frame, so a factor written straight to the field shows as
 * well.
 */
#include "vr/black_mask_behaviour.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace arbook {

void BlackMaskBehaviour::SetFadeFactor(float tf) { mFadeFactor = math::Clamp01(tf); }

void BlackMaskBehaviour::Start() { cam = Camera::main(); }

void BlackMaskBehaviour::Update() {
    if (!cam) {
        Log::Error("Vuforia Left eye (Primary) camera not set; please verify your camera rig setup.");
        return;
    }
    // Tangents of the half fields of view: the quad just covers the view at the near plane.
    const Mat4 p = cam->projectionMatrix();
    const float tx = 1.0f / p[0][0];
    const float ty = 1.0f / p[1][1];
    const float n = cam->nearClipPlane;
    // Five percent beyond the near plane, so the quad is not clipped: a near plane of 0.1 puts it
    // at 0.105.
    transform()->SetLocalPosition(math::Forward() * 1.05f * n);
    transform()->SetLocalScale({n * 16 * tx, n * 16 * ty, 1});
    if (auto renderer = GetComponent<Renderer>()) {
        renderer->material()->SetFloat("_Alpha", mFadeFactor);
        // Both limits are exclusive: 0.02 and 0.98 switch the renderer off, 0.5 keeps it on.
        renderer->SetEnabled(mFadeFactor > 0.02f && mFadeFactor < 0.98f);
    }
}

}  // namespace arbook
