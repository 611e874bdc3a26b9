#include "ar/vr_portal.h"

#include "accounts/record_progress.h"
#include "ar/ar_back_button_anchor.h"
#include "ar/particle_manager.h"
#include "interaction/gaze_reticle.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/tweens/tween.h"
#include "platform/ui/image.h"
#include "vr/countdown.h"
#include "vr/screen_fade.h"
#include "vr/stereo_vr_helper.h"
#include "vr/xr_helper.h"

namespace arbook {
namespace {
void ReticleOff() {
    if (auto r = GazeReticle::instance()) r->ToggleOnOff(false);
}
}  // namespace

// ---- the experience ------------------------------------------------------------------------------

void PortalExperience::TurnOnExperienceBehavior() {
    auto portals = Portals();
    for (auto& p : portals) p->gameObject()->SetActive(true);
    if (portals.empty()) TransitionToVR();
}

void PortalExperience::TurnOffExperienceBehavior() {
    ReticleOff();
    for (auto& p : Portals()) p->gameObject()->SetActive(false);
}

void PortalExperience::TargetLostBehavior() {
    if (auto pm = ParticleManager::Instance) {
        Tween::Cancel(pm->gameObject());
        pm->DisconnectFromExperience();
    }
    for (auto& p : Portals()) p->TargetLost();
}

void PortalExperience::TransitionToVR() {
    if (AudioToolkit::DoesInstanceExist()) AudioToolkit::Play("Vortex");
    StereoVRHelper::transitioning = true;
    ReticleOff();
    BeforeDisconnect();
    if (auto anchor = ARBackButtonAnchor::Instance) anchor->DisconnectFromExperience();
    Ref<PortalExperience> self(this);
    auto onBlack = [self] {
        if (self) self->OnScreenBlack();
    };
    if (auto pm = ParticleManager::Instance; pm && pm->transition) {
        pm->TransitionEffect(onBlack);
    } else {
        // No vortex to play (its effect would never end): straight to black, so the child still gets there.
        Log::Warning("VR portal on \"" + gameObject()->name + "\": no particle manager with a transition effect");
        if (ScreenFade::Instance) ScreenFade::Instance->FadeOut(onBlack);
        else onBlack();
    }
}

void PortalExperience::OnScreenBlack() {
    if (!(XRHelper::IsStereo && XRHelper::mixedMode)) {
        LoadVrScene();
        return;
    }
    if (VRWarning) VRWarning->SetActive(true);
    Ref<PortalExperience> self(this);
    auto countdown = [self] {
        if (self) self->StartRoutine(self->WaitWithCallback());
    };
    if (ScreenFade::Instance) ScreenFade::Instance->FadeIn(countdown);
    else countdown();
}

Routine PortalExperience::WaitWithCallback() {
    co_await Countdown(warningSeconds, justASec, CountdownTexts(countDownGUI1, countDownGUI2));
    Ref<PortalExperience> self(this);
    if (ScreenFade::Instance) {
        ScreenFade::Instance->FadeOut([self] {
            if (self) self->LoadVrScene();
        });
    } else {
        LoadVrScene();
    }
}

void PortalExperience::LoadVrScene() {
    StereoVRHelper::transitioning = false;
    if (Engine::Get().LoadScene(vrScene)) {
        Log::Info("Into VR: \"" + vrScene + "\"");
        return;
    }
    // A portal to nowhere must not leave the child in front of a black screen.
    Log::Error("VR portal on \"" + gameObject()->name + "\": the VR scene \"" + vrScene + "\" cannot be loaded");
    if (VRWarning) VRWarning->SetActive(false);
    if (ScreenFade::Instance) ScreenFade::Instance->FadeIn();
}

// ---- the item ------------------------------------------------------------------------------------

void PortalItem::TargetLost() { gameObject()->SetActive(false); }

void PortalItem::ClickedBehavior() {
    auto experience = pageExperience.As<PortalExperience>();
    if (!experience) {
        Log::Error("VR portal \"" + gameObject()->name + "\" belongs to no portal experience");
        return;
    }
    // 1. The whole page goes off.
    for (auto& e : experience->gameObject()->GetComponents<PageExperience>()) e->TurnOffExperience();
    // 2. The AR back button hides.
    if (auto anchor = ARBackButtonAnchor::Instance)
        if (auto image = anchor->gameObject()->GetComponentInChildren<Image>(true)) image->SetEnabled(false);
    // 3.-5.
    gameObject()->SetActive(false);
    experience->vrScene = vrScene;
    HandOver();
    // 6. The step is saved from the VR scene; a portal without a recorder has no step to stage.
    if (auto recorder = GetComponent<RecordProgress>()) recorder->SetFloaterProgress();
    else Log::Warning("VR portal \"" + gameObject()->name + "\" has no RecordProgress: no step is staged");
    // 7.
    experience->TransitionToVR();
}

}  // namespace arbook
