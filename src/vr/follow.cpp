/*
 * Moves objects along with the viewer in two ways: a routine that eases toward a transform,
 * started and stopped with the component, and a per-frame copy of the main camera's yaw and roll.
 */
#include "vr/follow.h"

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"

namespace arbook {

void FollowHead::OnEnable() { coroutine = StartRoutine(Follow()); }

void FollowHead::OnDisable() { StopRoutine(coroutine); }

Routine FollowHead::Follow() {
    while (smoothFollow) {
        if (followTransform) {
            Transform* t = transform();
            // Covers a share of the remaining gap each frame: 5 per second at 0.02 s gives 0.1, a
            // tenth of it.
            t->SetPosition(math::Lerp(t->position(), followTransform->position(), smoothPosition * Time::deltaTime));
            t->SetRotation(math::Lerp(t->rotation(), followTransform->rotation(), smoothRotation * Time::deltaTime));
        }
        // Also reached without a target, so one assigned later is picked up.
        co_await NextFrame{};
    }
}

void FollowBody::Start() { mainCamera = Camera::main(); }

void FollowBody::Update() {
    if (!mainCamera) return;
    const Vec3 camera = mainCamera->transform()->eulerAngles();
    transform()->SetEulerAngles({0, camera.y + OffsetY, camera.z + OffsetZ});
}

}  // namespace arbook
