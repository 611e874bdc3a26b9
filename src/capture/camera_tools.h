#pragma once
// Small pieces around the booth: a plain camera view on a raw image (cameraTest), a two-finger pinch
// that zooms the AR camera (PinchZoom) and the scissors' wiggle (scissorControl).
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/device/input.h"
#include "platform/render/webcam_texture.h"
#include "platform/tweens/tween.h"
#include "platform/ui/aspect_ratio_fitter.h"
#include "platform/ui/image.h"

namespace arbook {

class cameraTest : public Behaviour {
public:
    bool camAvailable = false;
    Ref<WebCamTexture> cameraTexture;
    Ref<RawImage> background;
    Ref<AspectRatioFitter> fit;
    bool frontFacing = false;

    void switchCamera();

    void Start() override;
    void Update() override;
    void OnDisable() override;
};

class PinchZoom : public Behaviour {
public:
    float CameraZoomSpeed = 0.05f;
    float CurrentCameraZoom = 0;
    Touch touchZero, touchOne;
    Vec2 touchZeroPrevPos{0, 0}, touchOnePrevPos{0, 0};
    float prevTouchDeltaMag = 0, touchDeltaMag = 0, deltaMagnitudediff = 0;

    void Update() override;
};

class scissorControl : public Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace arbook
