/*
 * Turns, aligns or texture-scrolls the owning object in small steps, with continuous motion scaled
 * by Time::deltaTime so that its rate does not follow the frame rate. The two camera followers
 * that use LateUpdate read the camera after the frame's Update calls. An empty camera, target or
 * material reference makes that step do nothing.
 */
#include "effects/orientation_behaviours.h"

#include <cstdio>

#include "effects/scale_behaviours.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

namespace arbook {

void SimpleRotate::Update() { transform()->Rotate(rotateValue * Time::deltaTime, space); }

void Rotate::Start() { angle = transform()->eulerAngles(); }

void Rotate::Update() {
    angle.y += 100 * Time::deltaTime;
    transform()->SetEulerAngles(angle);
}

void Rotation::Update() { transform()->Rotate(direction * speed * Time::deltaTime, Space::Self); }

void ObjectRotation::LateUpdate() {
    transform()->Rotate(Vec3(0, -1, 0), planetSpeedRotation * Time::deltaTime, Space::Self);
}

void ScrollUV::Update() {
    if (!material_) {
        auto rend = GetComponent<Renderer>();
        if (!rend) return;
        material_ = rend->material();
        if (!material_) return;
    }
    material_->SetMainTextureOffset(material_->mainTextureOffset() + direction * speed * Time::deltaTime);
}

void LookAtCamera::Awake() { StartRoutine(FindCamera()); }

Routine LookAtCamera::FindCamera() {
    co_await NextFrame{};
    if (auto main = Camera::main()) cam = Ref<Transform>(main->transform());
}

void LookAtCamera::LateUpdate() {
    if (!cam) return;
    Transform* t = transform();
    // Aiming along the camera's forward, not at its position, keeps the object parallel to the
    // view wherever it stands on screen.
    t->LookAt(t->position() + cam->forward(), cam->up());
    Vec3 e = t->eulerAngles();
    e.y = cam->eulerAngles().y;
    t->SetEulerAngles(e);
    // Roll is cleared last, in local space, because the world-angle write above can change the
    // local z.
    Vec3 le = t->localEulerAngles();
    le.z = 0;
    t->SetLocalEulerAngles(le);
}

void BillboardToCamera::LateUpdate() {
    if (!cameraTransform) return;
    Vec3 look = cameraTransform->position();
    // With axis Y, an object at (0, 1, 0) and a camera at (4, 3, 0) give the look point (4, 1, 0),
    // so the object turns without tilting.
    if (!trackCompletely) look[static_cast<int>(axisRotation)] = transform()->position()[static_cast<int>(axisRotation)];
    transform()->LookAt(look, math::Up());
}

void billboardBase::Start() {
    if (auto main = Camera::main())
        if (Transform* parent = main->transform()->parent()) target = Ref<Transform>(parent);
}

void billboardBase::Update() {
    if (target) transform()->LookAt(*target, math::Up());
}

void AlignObject::Start() { StartRoutine(LogThenAlign()); }

Routine AlignObject::LogThenAlign() {
    const Vec3 p = transform()->position();
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    Log::Info(gameObject()->name + " Position is: " + text);
    co_await Seconds(5);
    if (move) AlignAxis(axis);
}

void AlignObject::FixedUpdate() {
    if (move) AlignAxis(axis);
}

void AlignObject::AlignAxis(Axis which) {
    if (!target) return;
    Vec3 p = transform()->position();
    const Vec3 to = target->position();
    // The cast relies on both Axis enums using the same numbers: 3 is XZ in each, so x and z are
    // copied and y is kept.
    for (int i = 0; i < 3; ++i)
        if (ScaleModel2D::Names(static_cast<ScaleModel2D::Axis>(which), i)) p[i] = to[i];
    transform()->SetPosition(p);
}

}  // namespace arbook
