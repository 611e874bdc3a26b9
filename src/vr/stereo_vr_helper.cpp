#include "vr/stereo_vr_helper.h"

#include <memory>
#include <string>

#include "interaction/gaze_reticle.h"
#include "platform/core/log.h"
#include "vr/countdown.h"
#include "vr/screen_fade.h"
#include "vr/vr_back_button.h"
#include "vr/xr_helper.h"

namespace arbook {
namespace {

// Holds the helper by handle: the routine runs on the caller's component and may outlive the helper.
// The fade wait is a named local: GCC 12 frees too early a wait awaited as a temporary whose condition
// captures something with a destructor (a shared_ptr, a Ref).
Routine BackToMonoRoutine(Ref<StereoVRHelper> helper, std::function<void()> callback) {
    if (!(XRHelper::IsStereo && XRHelper::mixedMode)) {
        if (callback) callback();
        co_return;
    }
    if (ScreenFade::Instance) ScreenFade::Instance->FadeIn();
    if (helper->vrWarning) helper->vrWarning->SetActive(true);
    co_await Countdown(helper->warningSeconds, helper->justASec, CountdownTexts(helper->countDown1, helper->countDown2));
    auto faded = std::make_shared<bool>(false);
    Until fadedOut([faded] { return *faded; });
    if (ScreenFade::Instance) {
        ScreenFade::Instance->FadeOut([faded] { *faded = true; });
        co_await fadedOut;
    }
    if (callback) callback();
}

}  // namespace

void StereoVRHelper::ResetStatics() { Instance.Reset(); }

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
