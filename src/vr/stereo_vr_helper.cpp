#include "vr/stereo_vr_helper.h"

#include <cmath>
#include <memory>
#include <string>

#include "interaction/gaze_reticle.h"
#include "platform/core/log.h"
#include "platform/ui/text.h"
#include "vr/screen_fade.h"
#include "vr/vr_back_button.h"
#include "vr/xr_helper.h"

namespace arbook {
namespace {

// Whole seconds as the countdown shows them: nearest whole number, halves to the even one (2.5 -> "2").
std::string CountdownText(float seconds) {
    return std::to_string(static_cast<long long>(std::nearbyint(seconds)));
}

void WriteCountdown(const Ref<Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

// Holds the helper by handle: the routine runs on the caller's component and may outlive the helper.
Routine BackToMonoRoutine(Ref<StereoVRHelper> helper, std::function<void()> callback) {
    if (!(XRHelper::IsStereo && XRHelper::mixedMode)) {
        if (callback) callback();
        co_return;
    }
    if (ScreenFade::Instance) ScreenFade::Instance->FadeIn();
    if (helper->vrWarning) helper->vrWarning->SetActive(true);
    for (float i = helper->warningSeconds; i > 0; i -= 1) {
        const std::string value = CountdownText(i);
        WriteCountdown(helper->countDown1, value);
        WriteCountdown(helper->countDown2, value);
        co_await helper->justASec;
    }
    if (ScreenFade::Instance) {
        auto faded = std::make_shared<bool>(false);
        ScreenFade::Instance->FadeOut([faded] { *faded = true; });
        Until fadedOut([faded] { return *faded; });  // named: see the note on Until
        co_await fadedOut;
    }
    if (callback) callback();
}

}  // namespace

void StereoVRHelper::ResetStatics() {
    transitioning = false;
    Instance.Reset();
}

void StereoVRHelper::Awake() {
    Instance = Ref<StereoVRHelper>(this);
    const bool stereo = XRHelper::IsStereo;
    if (monoCamera) monoCamera->SetActive(!stereo);
    if (stereoCamera) stereoCamera->SetActive(stereo);
    mainCamera = stereo ? stereoCamera : monoCamera;
    if (!mainCamera) Log::Warning(std::string("StereoVRHelper: no ") + (stereo ? "stereo" : "mono") + " camera set");
}

void StereoVRHelper::Start() {
    if (auto button = VrBackButton::instance) {
        if (mainCamera) button->cameraTransform = Ref<Transform>(mainCamera->transform());
    } else {
        Log::Warning("StereoVRHelper: the scene has no VR back button");
    }
    if (auto reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
    else Log::Warning("StereoVRHelper: the scene has no gaze reticle");
}

Routine StereoVRHelper::BackToMono(std::function<void()> callback) {
    return BackToMonoRoutine(Ref<StereoVRHelper>(this), std::move(callback));
}

}  // namespace arbook
