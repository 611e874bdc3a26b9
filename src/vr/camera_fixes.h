#pragma once
// Two small fixes of the VR camera set-up.
#include "platform/core/component.h"

namespace arbook {

// The first "HeadUser" object becomes the "FloatingHead" that others look for; later ones stay "HeadUser".
class CameraIsGood : public Behaviour {
public:
    void Awake() override;
};

// Keeps the camera at its parent's origin, whatever moved it during the frame.
class OrientCamera : public Behaviour {
public:
    void LateUpdate() override;
};

}  // namespace arbook
