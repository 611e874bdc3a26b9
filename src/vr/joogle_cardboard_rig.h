#pragma once
// The two-eye camera rig sized to the physical headset: the two views meet at the screen's centre and
// take the size of the headset's lenses, whatever the phone's screen size.
#include "platform/core/component.h"

namespace arbook {

class Camera;

class JoogleCardboardRig : public Behaviour {
public:
    Ref<Camera> leftEyeCamera;
    Ref<Camera> rightEyeCamera;
    float physicalHeadsetWidth = 5.25f;  // inches
    float physicalHeadsetHeight = 2.5f;  // inches

    void Awake() override;
};

}  // namespace arbook
