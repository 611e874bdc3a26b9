#include "vr/gyro_controller.h"

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/device/input.h"

namespace arbook {

void GyroController::Awake() {
    if (sphere) sphere->SetRotation(math::Euler(0, correctiveRotation, 0));
    // Off and on again restarts the sensor.
    Input::gyro().SetEnabled(false);
    Input::gyro().SetEnabled(true);
}

void GyroController::Start() { StartRoutine(TakeHeading()); }

Routine GyroController::TakeHeading() {
    co_await NextFrame{};
    ApplyAttitude();
    // The heading only: the forward direction's turn about the world up axis, pitch left out.
    Vec3 forward = transform()->forward();
    forward.y = 0;
    angleOffset = glm::length(forward) > 1e-6f ? math::SignedAngle(math::Forward(), forward, math::Up()) : 0.0f;
}

void GyroController::Update() { ApplyAttitude(); }

void GyroController::ApplyAttitude() {
    // The device reports its attitude in its own frame: turned into the engine's (Y up, Z forward).
    const Quat q = math::Euler(90, 0, 0) * Input::gyro().attitude() * math::Euler(0, 0, 180);
    transform()->SetLocalRotation(q);
    const Vec3 e = transform()->localEulerAngles();
    transform()->SetLocalEulerAngles({e.x, e.y - angleOffset, e.z});
}

}  // namespace arbook
