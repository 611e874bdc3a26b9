/*
 * Carries a page through the portal into a VR scene in three steps: the effect down to black, an
 * optional headset countdown, and the scene load. Each step takes the next as a callback, and
 * where there is no screen fade the callback is run directly, so the chain does not stall. The
 * transition flag raised in the first step stays up until LoadVrScene clears it.
 */
#include "ar/portal_sequence.h"

#include "ar/ar_back_button_anchor.h"
#include "ar/particle_manager.h"
#include "interaction/gaze_reticle.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "vr/countdown.h"
#include "vr/screen_fade.h"
#include "vr/stereo_vr_helper.h"
#include "vr/xr_helper.h"

namespace arbook {
namespace {

// The parameters are taken by value because the routine outlives the call that starts it and needs
// them after the wait.
Routine CountdownThenFadeOut(HeadsetCountdown countdown, std::function<void()> load) {
    co_await Countdown(countdown.seconds, countdown.step, countdown.texts);
    if (ScreenFade::Instance) ScreenFade::Instance->FadeOut(load);
    else load();
}

}  // namespace

void StartPortalEffect(const std::string& who, std::function<void()> onBlack) {
    if (AudioToolkit::DoesInstanceExist()) AudioToolkit::Play("Vortex");
    StereoVRHelper::transitioning = true;
    if (auto r = GazeReticle::instance()) r->ToggleOnOff(false);
    if (auto anchor = ARBackButtonAnchor::Instance) anchor->DisconnectFromExperience();
    if (auto pm = ParticleManager::Instance; pm && pm->transition) {
        pm->TransitionEffect(std::move(onBlack));
    } else {
        // No vortex to play (its effect would never end): straight to black, so the child still gets there.
        Log::Warning("VR portal on \"" + who + "\": no particle manager with a transition effect");
        if (ScreenFade::Instance) ScreenFade::Instance->FadeOut(std::move(onBlack));
        else onBlack();
    }
}

void EnterWhenBlack(Behaviour& owner, HeadsetCountdown countdown, std::function<void()> load) {
    // Both flags must be set for the countdown; stereo without mixed mode, or the reverse, loads
    // straight from black.
    if (!(XRHelper::IsStereo && XRHelper::mixedMode)) {
        load();
        return;
    }
    if (countdown.warning) countdown.warning->SetActive(true);
    // The fade may outlast the owner, so the callback holds a reference it can test; with the
    // owner gone, no countdown starts and load is not called.
    Ref<Behaviour> self(&owner);
    auto start = [self, countdown, load] {
        if (self) self->StartRoutine(CountdownThenFadeOut(countdown, load));
    };
    if (ScreenFade::Instance) ScreenFade::Instance->FadeIn(start);
    else start();
}

bool LoadVrScene(const std::string& scene, const std::string& who, const Ref<GameObject>& warning) {
    // Cleared before the load is tried, so success and failure both leave the flag down.
    StereoVRHelper::transitioning = false;
    if (Engine::Get().LoadScene(scene)) {
        Log::Info("Into VR: \"" + scene + "\"");
        return true;
    }
    // A portal to nowhere must not leave the child in front of a black screen.
    Log::Error("VR portal on \"" + who + "\": the VR scene \"" + scene + "\" cannot be loaded");
    if (warning) warning->SetActive(false);
    if (ScreenFade::Instance) ScreenFade::Instance->FadeIn();
    return false;
}

}  // namespace arbook
