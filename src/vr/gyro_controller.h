#pragma once
// Turns the VR camera with the phone's gyroscope. The view starts facing the scene's forward direction
// whatever way the phone pointed when the scene opened: the heading at start is taken off every frame.
#include "platform/core/component.h"
#include "platform/routines/routine.h"
#include "vr/scene_handoff.h"

namespace arbook {

class Transform;

class GyroController : public Behaviour {
public:
    // A yaw in degrees handed over before the 360 video scene loads; turns the video sphere.
    static inline constinit float& correctiveRotation = SceneHandoff::Current().correctiveRotation;

    Ref<Transform> sphere;  // designer-set, optional: the 360 video sphere
    float angleOffset = 0;  // the heading at start, degrees

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    Routine TakeHeading();
    void ApplyAttitude();
};

}  // namespace arbook
