/*
 * Shows a device camera's picture on a UI image, zooms the tracker camera from a two-finger pinch
 * and swings an object back and forth while it is enabled. The three behaviours share no state. In
 * the camera view, Start or switchCamera picks a device and starts its feed, and Update then keeps
 * the image's aspect and rotation in step with it until OnDisable stops the feed.
 */
#include "capture/camera_tools.h"

#include <algorithm>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/tracker/tracker_camera.h"

namespace arbook {

// ---- cameraTest ----

void cameraTest::Start() {
    const auto devices = WebCamTexture::devices();
    if (devices.empty()) return;
    for (const auto& device : devices)
        if (device.isFrontFacing == frontFacing) {
            cameraTexture = WebCamTexture::New(device.name, Screen::width(), Screen::height());
            break;
        }
    if (background) background->transform()->SetLocalScale({-1, 1, 1});
    if (!cameraTexture) return;
    cameraTexture->Play();
    if (background) background->texture = cameraTexture;
    camAvailable = true;
}

void cameraTest::Update() {
    if (!camAvailable || !cameraTexture) return;
    // The height check keeps the division off zero; a 1280 x 720 feed gives an aspect of about
    // 1.78.
    if (fit && cameraTexture->height() > 0)
        fit->SetAspectRatio(static_cast<float>(cameraTexture->width()) / static_cast<float>(cameraTexture->height()));
    if (background) background->transform()->SetLocalEulerAngles({0, 0, -static_cast<float>(cameraTexture->videoRotationAngle())});
}

void cameraTest::switchCamera() {
    frontFacing = !frontFacing;
    const auto devices = WebCamTexture::devices();
    if (devices.empty()) return;
    // The running feed stops before another is opened. If no device matches below, this same
    // texture is still held and Play starts it again.
    if (cameraTexture) cameraTexture->Stop();
    for (const auto& device : devices) {
        if (frontFacing && device.isFrontFacing) {
            Log::Info("Using front cam");
            if (background) background->transform()->SetLocalScale({-1, 1, 1});
        } else if (!frontFacing && !device.isFrontFacing) {
            Log::Info("Using back cam");
            if (background) background->transform()->SetLocalScale({1, 1, 1});
        } else {
            Log::Info(std::string("Camera front-facing: ") + (device.isFrontFacing ? "true" : "false") +
                      ", front wanted: " + (frontFacing ? "true" : "false"));
            continue;
        }
        cameraTexture = WebCamTexture::New(device.name, Screen::width(), Screen::height());
        break;
    }
    if (!cameraTexture) {
        Log::Info("Cam Texture = null");
        return;
    }
    cameraTexture->Play();
    if (background) background->texture = cameraTexture;
    camAvailable = true;
}

void cameraTest::OnDisable() {
    if (cameraTexture) cameraTexture->Stop();
}

// ---- PinchZoom ----

void PinchZoom::Update() {
    if (Input::touchCount() != 2) return;
    touchZero = Input::GetTouch(0);
    touchOne = Input::GetTouch(1);
    touchZeroPrevPos = touchZero.position - touchZero.deltaPosition;
    touchOnePrevPos = touchOne.position - touchOne.deltaPosition;
    prevTouchDeltaMag = glm::length(touchZeroPrevPos - touchOnePrevPos);
    touchDeltaMag = glm::length(touchZero.position - touchOne.position);
    deltaMagnitudediff = touchDeltaMag - prevTouchDeltaMag;
    TrackerCamera& camera = TrackerCamera::Instance();
    // Fingers that go from 200 to 260 apart add 60 * 0.05 = 3. The inner max keeps the upper bound
    // from falling below 0, since std::clamp needs a low bound no greater than its high one.
    CurrentCameraZoom = std::clamp(CurrentCameraZoom + deltaMagnitudediff * CameraZoomSpeed, 0.0f,
                                   std::max(0.0f, camera.GetMaxZoom()));
    // Whole zoom steps reach the camera, but the fraction stays in CurrentCameraZoom, so two small
    // pinches worth 0.5 each add up to one step.
    camera.SetZoom(static_cast<float>(static_cast<int>(CurrentCameraZoom)));
}

// ---- scissorControl ----

void scissorControl::OnEnable() {
    Tween::RotateLocal(gameObject(), {0, 0, -25}, 1).SetLoopPingPong();
}

void scissorControl::OnDisable() {
    // The tween is cancelled first, or it could turn the object again after the reset.
    Tween::Cancel(gameObject());
    transform()->SetRotation(math::Identity());
}

}  // namespace arbook
