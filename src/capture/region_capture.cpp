/*
 * Renders a flat picture of the page area under a region mesh and gives it to the renderers that
 * wear it. Before each AR camera render the mesh's corners are projected to viewport points and
 * turned into camera-image coordinates, using a scale measured from the background plane. A render
 * camera then draws the region into a texture, either continuously between Begin and Stop or once
 * through a routine that may also keep a copy for later scenes. The order matters: the plane must
 * hold the camera image before its material is copied, and the scale must be measured before the
 * coordinates are computed.
 */
#include "capture/region_capture.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/model.h"
#include "platform/render/shader.h"
#include "platform/tracker/camera_background.h"
#include "platform/tracker/image_target_handler.h"

namespace arbook {

namespace region_capture {

// Scaling is about the screen's centre, then come the mirrors, then the swap, so flipX acts on the
// axis that rotate90 later turns into v. With viewport (0.75, 0.5), kx 0.5 and ky 1, u is 0.625;
// flipX makes it 0.375, and rotate90 returns (0.5, 0.375).
Vec2 RegionUv(Vec2 viewport, float kx, float ky, bool flipX, bool flipY, bool rotate90) {
    float u = (viewport.x - 0.5f) * kx + 0.5f;
    float v = (viewport.y - 0.5f) * ky + 0.5f;
    if (flipX) u = 1 - u;
    if (flipY) v = 1 - v;
    if (rotate90) std::swap(u, v);
    return {u, v};
}

bool BackgroundScale(float largest, float& k) {
    // At 0.5 or below the background would not even reach the screen's middle: no scale maps it.
    if (!(largest > 0.5f)) return false;
    // A plane reaching 1.25 overhangs by 0.25 on both sides and is 1.5 screens wide, so k is 1 /
    // 1.5, about 0.667. Its edge then maps to 0.75 * 0.667 + 0.5 = 1, the border of the image.
    k = 1.0f / (2.0f * (largest - 1.0f) + 1.0f);
    return true;
}

// The shorter side keeps the camera's proportions, rounded down: a scale of 3 x 2 at resolution
// 512 gives 512 x 341.
void CaptureSize(float sx, float sy, int resolution, int& width, int& height) {
    if (sx >= sy) {
        width = resolution;
        height = static_cast<int>(sy * static_cast<float>(resolution) / sx);
    } else {
        width = static_cast<int>(sx * static_cast<float>(resolution) / sy);
        height = resolution;
    }
    // A degenerate camera scale still gets a texture that can be made.
    width = std::max(width, 1);
    height = std::max(height, 1);
}

}  // namespace region_capture

namespace {

Ref<MeshRenderer> RendererOf(const GameObject& go) { return go.GetComponent<MeshRenderer>(); }
Ref<Mesh> MeshOf(const GameObject& go) {
    auto filter = go.GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh : Ref<Mesh>();
}

}  // namespace

void RegionCapture::Start() {
    kx = ky = 1;
    StartRoutine(InitRoutine());
}

Routine RegionCapture::InitRoutine() {
    // This clears the whole layer from the AR camera, so other objects placed on the region's
    // layer vanish from its view as well.
    if (arCamera) arCamera->cullingMask &= ~(1 << gameObject()->layer);
    // The region's own copy: its texture coordinates change every render, a shared primitive's must not.
    auto filter = gameObject()->GetComponent<MeshFilter>();
    if (filter && filter->sharedMesh) regionMesh = filter->mesh();
    if (!regionMesh) {
        Log::Error("RegionCapture on \"" + gameObject()->name + "\" has no region mesh to capture with");
        co_return;
    }
    // The corners are read once, so later changes to the mesh's shape are not followed. MeshUpdate
    // relies on both lists having the same length.
    vertices = regionMesh->vertices();
    uvs.assign(vertices.size(), Vec2(0, 0));
    // The camera image comes with the first tracked frame.
    while (true) {
        auto background = Engine::Get().FindObjectOfType<CameraBackgroundBehaviour>();
        if (background && background->TextureCreated()) break;
        co_await NextFrame{};
    }
    // The plane takes the camera image as it comes; make sure it holds it before its material is copied.
    if (backgroundPlane)
        if (auto fitter = backgroundPlane->GetComponent<CameraBackgroundPlane>()) fitter->Fit();
    SetRenderData();
    // Set last, because Update and the focus handler do nothing until the first materials have
    // been made.
    isInit = true;
}

void RegionCapture::SetRenderData() {
    auto region = RendererOf(*gameObject());
    auto planeRenderer = backgroundPlane ? RendererOf(*backgroundPlane) : Ref<MeshRenderer>();
    if (!region || !planeRenderer || !planeRenderer->sharedMaterial()) {
        Log::Error("RegionCapture on \"" + gameObject()->name +
                   "\" needs a renderer of its own and a background plane with a material");
        return;
    }
    backgroundMaterial = planeRenderer->sharedMaterial();
    // The region draws with a copy, so changes to its material leave the background plane's own
    // untouched. A new copy is made on each call, which is how a changed camera texture is picked
    // up.
    regionCaptureMaterial = Material::New(*backgroundMaterial);
    regionCaptureMaterial->name = gameObject()->name + " (capture)";
    if (auto current = region->sharedMaterial())
        for (const auto& property : current->GetTexturePropertyNames())
            regionCaptureMaterial->SetTexture(property, backgroundMaterial->GetTexture(property));
    regionCaptureMaterial->SetMainTexture(backgroundMaterial->mainTexture());
    region->SetSharedMaterial(regionCaptureMaterial);
}

void RegionCapture::OnEnable() {
    // The event fires for every camera, so the handler filters for the AR camera. The mesh check
    // covers the time before InitRoutine has made it. The handler holds this object's pointer, so
    // OnDisable has to remove it.
    preRenderToken_ = Camera::onPreRender.Add(this, [this](Camera& camera) {
        if (arCamera && &camera == arCamera.get() && regionMesh) MeshUpdate();
    });
}

void RegionCapture::OnDisable() {
    Camera::onPreRender.Remove(preRenderToken_);
    preRenderToken_ = 0;
}

void RegionCapture::OnDestroy() {
    // Only the render texture is freed here. The saved copy must outlive this object for later
    // scenes.
    if (renderTexture) {
        renderTexture->Release();
        Engine::Get().Destroy(renderTexture.get());
        renderTexture.Reset();
    }
}

void RegionCapture::OnApplicationFocus(bool focused) {
    // The camera texture may have been made again while the app was away.
    if (focused && isInit) SetRenderData();
}

bool RegionCapture::PageTracked() const {
    // A region outside any tracked page (a test rig, a fixed poster) is always in view.
    const auto page = gameObject()->GetComponentInParent<ImageTargetHandler>(true);
    return !page || page->IsTracked();
}

void RegionCapture::MeshUpdate() {
    if (!regionMesh || !arCamera || uvs.size() != vertices.size()) return;
    // An untracked page is not in the camera image: its coordinates would be thrown away. The frame it is
    // found again places it before the AR camera renders, so that render brings them up to date.
    if (!PageTracked()) return;
    Transform* t = transform();
    // The matrices are read once, so all corners are projected from the same camera pose.
    const Mat4 toWorld = t->localToWorldMatrix();
    const Mat4 view = arCamera->worldToCameraMatrix();
    const Mat4 projection = arCamera->projectionMatrix();
    bool out = false;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vec3 world = Vec3(toWorld * Vec4(vertices[i], 1.0f));
        const Vec3 vp = Camera::ViewportPointOf(view, projection, world);
        const Vec2 uv = region_capture::RegionUv({vp.x, vp.y}, kx, ky, flipX, flipY, rotate90);
        // One corner outside is enough to count as out, and a coordinate of exactly 0 or 1 is
        // still inside. The test uses the final coordinates, after scale, mirrors and swap.
        if (checkOutOfBounds && !out) out = uv.x > 1 || uv.y > 1 || uv.x < 0 || uv.y < 0;
        uvs[i] = uv;
    }
    if (checkOutOfBounds) planeIsOutOfBounds = out;
    // Same sizes each time: the mesh's channels keep their storage, nothing is allocated.
    for (int channel = 0; channel < Mesh::kUvChannels; ++channel) regionMesh->SetUVs(channel, uvs);
}

void RegionCapture::FindBackgroundPlaneBounds(const Ref<GameObject>& plane) {
    if (!plane || !arCamera) return;
    auto mesh = MeshOf(*plane);
    if (!mesh) return;
    const Mat4 toWorld = plane->transform()->localToWorldMatrix();
    // Only the right and top reach is measured, starting from 0. This is enough because the plane
    // is centred on the screen and overhangs equally on both sides.
    float mx = 0, my = 0;
    for (const Vec3& v : mesh->vertices()) {
        const Vec3 vp = arCamera->WorldToViewportPoint(Vec3(toWorld * Vec4(v, 1.0f)));
        mx = std::max(mx, vp.x);
        my = std::max(my, vp.y);
    }
    // Both axes are worked out in locals first, so a failure on one never leaves a new kx beside
    // an old ky.
    float nx = kx, ny = ky;
    if (!region_capture::BackgroundScale(mx, nx) || !region_capture::BackgroundScale(my, ny)) {
        if (!warnedScale_)
            Log::Warning("RegionCapture on \"" + gameObject()->name + "\": the background plane \"" + plane->name +
                         "\" reaches only " + std::to_string(mx) + " x " + std::to_string(my) +
                         " of the screen, which gives no scale; the previous scale is kept");
        warnedScale_ = true;
        return;
    }
    kx = nx;
    ky = ny;
}

void RegionCapture::BeginRenderingToTexture() {
    if (!renderCamera) {
        Log::Error("RegionCapture on \"" + gameObject()->name + "\" has no render camera");
        return;
    }
    const Vec3 s = renderCamera->transform()->lossyScale();
    region_capture::CaptureSize(s.x, s.y, textureResolution, textureResolutionX, textureResolutionY);
    // Renderers still pointing at the old texture get the new one at the next TargetRenderers
    // call.
    if (renderTexture) {
        renderTexture->Release();
        Engine::Get().Destroy(renderTexture.get());
    }
    renderTexture = RenderTexture::New(textureResolutionX, textureResolutionY, 0);
    renderTexture->name = gameObject()->name + " capture";
    renderCamera->targetTexture = renderTexture;
    GameObject* camObject = renderCamera->gameObject();
    // The render camera takes its parent's layer and draws that layer alone, so the region must
    // lie on it to appear in the capture.
    if (Transform* parent = camObject->transform()->parent()) camObject->layer = parent->gameObject()->layer;
    renderCamera->cullingMask = 1 << camObject->layer;
    camObject->SetActive(true);
    // Not reached without a render camera; SingleFrameRoutine reads the flag to learn whether the
    // start succeeded.
    isRenderingTexture = true;
}

// The render texture itself is kept, since the renderers go on wearing it after the camera is
// switched off.
void RegionCapture::StopRenderingToTexture() {
    if (renderCamera) {
        renderCamera->gameObject()->SetActive(false);
        renderCamera->targetTexture.Reset();
    }
    isRenderingTexture = false;
}

// Reads the render camera's current target, so it has to run between BeginRenderingToTexture and
// StopRenderingToTexture, which clears that target.
void RegionCapture::TargetRenderers() {
    if (!renderCamera) return;
    for (const auto& r : renderersToTarget)
        if (r) r->material()->SetMainTexture(renderCamera->targetTexture);
}

void RegionCapture::ReportBounds() {
    if (planeIsOutOfBounds == outOfBoundsState) return;
    // The new state is stored before the enabled check, so a change noticed while disabled is not
    // announced afterwards.
    outOfBoundsState = planeIsOutOfBounds;
    if (!enabled()) return;
    if (outOfBoundsState) onOutOfBounds.Invoke();
    else onReturnInBounds.Invoke();
}

void RegionCapture::Update() {
    if (!isInit || !isRenderingTexture) return;
    // Limits the refresh to roughly ten times a second: with frames of 0.04 s the sum passes 0.1
    // after three, so every third frame does the work.
    if (tickTime > 0.1f) {
        tickTime = 0;
        FindBackgroundPlaneBounds(backgroundPlane);
        if (checkOutOfBounds) ReportBounds();
        if (renderCamera) renderCamera->orthographicSize = renderCamera->transform()->lossyScale().y * 5;
        TargetRenderers();
    }
    tickTime += Time::deltaTime;
}

void RegionCapture::RenderSingleFrame() {
    // A capture already running owns the render texture, and finishing a single frame would stop
    // it, so the request is dropped.
    if (isRenderingTexture) return;
    StartRoutine(SingleFrameRoutine());
}

Routine RegionCapture::SingleFrameRoutine() {
    BeginRenderingToTexture();
    if (!isRenderingTexture) co_return;
    // The camera image's bounds before this one render: the tick that measures them runs only while rendering
    // goes on, and without them a picture of another shape than the screen is read stretched.
    if (isInit) {
        FindBackgroundPlaneBounds(backgroundPlane);
        // Must follow the measurement above, since the coordinates are computed with kx and ky.
        MeshUpdate();
    }
    renderCamera->orthographicSize = renderCamera->transform()->lossyScale().y * 5;
    renderCamera->Render();
    co_await EndOfFrame{};
    TargetRenderers();
    // The target is checked again because rendering may have been stopped during the wait. Despite
    // the flag's name no file is written: the copy stays in memory with what passes between
    // scenes.
    if (writeToDisk && renderCamera && renderCamera->targetTexture) {
        const Ref<RenderTexture> target = renderCamera->targetTexture;
        // The texture a new capture replaces is released here; other scenes hold the newest only.
        Ref<Texture2D>& savedTexture = SceneHandoff::Current().savedTexture;
        if (savedTexture) Engine::Get().Destroy(savedTexture.get());
        savedTexture = Texture2D::New(target->width(), target->height(), TextureFormat::RGBA32, false);
        savedTexture->name = "Saved capture";
        // ReadPixels takes its pixels from the active render texture, so the capture is made
        // active for the call and the earlier one is put back.
        const Ref<RenderTexture> previous = RenderTexture::active;
        RenderTexture::active = target;
        savedTexture->ReadPixels(Rect{0, 0, static_cast<float>(target->width()), static_cast<float>(target->height())}, 0, 0);
        RenderTexture::active = previous;
        savedTexture->Apply();
    }
    // Comes last because both the renderers and the copy read the camera's target, which this
    // clears.
    StopRenderingToTexture();
}

void CameraBackgroundPlane::LateUpdate() { Fit(); }

void CameraBackgroundPlane::Fit() {
    if (!arCamera) return;
    if (!background_ || !background_->isActiveAndEnabled())
        background_ = Engine::Get().FindObjectOfType<CameraBackgroundBehaviour>();
    const Ref<CameraBackgroundBehaviour>& background = background_;
    auto renderer = gameObject()->GetComponent<MeshRenderer>();
    if (background && background->TextureCreated() && renderer) {
        // The shared material is used on purpose: RegionCapture reads the same one when it copies
        // the plane's material.
        auto material = renderer->sharedMaterial();
        if (!material || !material->shader || material->shader->name != "AR/CameraBackground") {
            material = Material::New(Shader::Find("AR/CameraBackground"));
            material->name = gameObject()->name;
            renderer->SetSharedMaterial(material);
        }
        if (material->mainTexture().get() != background->texture().get()) material->SetMainTexture(background->texture());
    }
    // The picture fills the screen with its aspect kept; the longer side overhangs evenly.
    const float screenAspect = arCamera->aspect();
    // Without a picture size the screen's aspect is used, and the plane covers the screen exactly.
    const float pictureAspect = background && background->height() > 0
                                    ? static_cast<float>(background->width()) / static_cast<float>(background->height())
                                    : screenAspect;
    const float halfH = distance * std::tan(arCamera->fieldOfView * 0.5f * math::kDeg2Rad);
    float h = 2 * halfH, w = h * screenAspect;
    // With a screen aspect of 0.5 and a picture aspect of 0.75, the plane is 1.5 screens wide and
    // reaches viewport x 1.25, from which BackgroundScale gets about 0.667.
    if (pictureAspect > screenAspect) w = h * pictureAspect;
    else h = w / pictureAspect;
    Transform* t = transform();
    // As a child of the AR camera the plane moves with it, so the local pose below holds for any
    // camera position.
    if (t->parent() != arCamera->transform()) t->SetParent(arCamera->transform(), false);
    t->SetLocalPosition({0, 0, distance});
    t->SetLocalRotation(math::Identity());
    t->SetLocalScale({w, h, 1});
}

void CaptureReceiver::Awake() {
    if (!regionCapture) {
        Log::Error("CaptureReceiver on \"" + gameObject()->name + "\" has no region capture");
        return;
    }
    // The model's renderers exist only once it is built, so this must come before they are
    // collected.
    if (auto model = GetComponent<ModelInstance>()) model->Build();
    auto& targets = regionCapture->renderersToTarget;
    const Ref<Shader> lookupShader = lookupTexture ? Shader::Find("AR/CaptureLookup") : Ref<Shader>();
    for (const auto& r : gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
        // A renderer the designer already listed is not added twice.
        if (std::find(targets.begin(), targets.end(), Ref<Renderer>(r)) == targets.end()) targets.push_back(r);
        if (!lookupShader) continue;
        // The renderer's own material, the one the capture's texture is given to.
        const Ref<Material> material = r->material();
        material->shader = lookupShader;
        material->SetTexture("_LookupTex", lookupTexture);
    }
}

}  // namespace arbook
