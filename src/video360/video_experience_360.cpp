/*
 * Turns a click on a 360 video item into a trip to the 360 scene. Awake links each item to its
 * page; a click then hands the page the item's yaw, stages the progress step and calls PlayVideo.
 * That shuts the page's experiences, runs the portal effect, leaves yaw and clip in SceneHandoff
 * for the next scene, and loads it last. The later steps run in callbacks, so each checks that the
 * page still exists.
 */
#include "video360/video_experience_360.h"

#include "accounts/record_progress.h"
#include "ar/experience_control.h"
#include "ar/page_items.h"
#include "ar/particle_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tweens/tween.h"
#include "vr/countdown.h"
#include "vr/scene_handoff.h"
#include "ar/portal_sequence.h"

namespace arbook {

// ---- the experience ------------------------------------------------------------------------------

void VideoExperience360::Awake() {
    // The argument true includes inactive items, which matters because TurnOffExperienceBehavior
    // deactivates them.
    interactiveVideo360 = gameObject()->GetComponentsInChildren<InteractiveVideo360>(true);
    for (auto& item : interactiveVideo360) item->SetPageExperience(Ref<VideoExperience360>(this));
}

void VideoExperience360::TurnOnExperienceBehavior() {
    page_items::ShowReticle(true);
    for (auto& item : interactiveVideo360)
        if (item) item->gameObject()->SetActive(true);
    if (interactiveVideo360.size() != 1 || !interactiveVideo360[0]) return;
    auto control = GetComponent<ExperienceControl>();
    // Auto-start needs exactly one item and an ExperienceControl with usesReticle off. With two
    // items, or no ExperienceControl, the page waits for a click.
    if (control && !control->usesReticle) interactiveVideo360[0]->Clicked();
}

void VideoExperience360::TurnOffExperienceBehavior() {
    page_items::ShowReticle(false);
    for (auto& item : interactiveVideo360)
        if (item) item->gameObject()->SetActive(false);
}

void VideoExperience360::ResetExperienceBehavior() { TurnOnExperience(); }

void VideoExperience360::TargetLostBehavior() {
    page_items::ShowReticle(false);
    if (auto pm = ParticleManager::Instance) {
        pm->DisconnectFromExperience();
        Tween::Cancel(pm->gameObject());
    }
    TurnOffExperience();
}

void VideoExperience360::PlayVideo(Ref<VideoClip> videoClip) {
    // This page is itself a PageExperience on the object, so the loop turns it off along with its
    // siblings.
    for (auto& e : gameObject()->GetComponents<PageExperience>()) e->TurnOffExperience();
    page_items::ShowReticle(false);
    Ref<VideoExperience360> self(this);
    StartPortalEffect(gameObject()->name, [self, videoClip] {
        if (!self) return;
        // Both values must be in the handoff before LoadVrScene runs, since the 360 scene takes
        // its clip from there.
        SceneHandoff::Current().correctiveRotation = self->CorrectiveRotation;
        SceneHandoff::Current().video360 = videoClip;
        EnterWhenBlack(*self, {self->VRWarning, self->warningSeconds, self->justASec,
                               CountdownTexts(self->countDownGUI1, self->countDownGUI2)},
                       [self] {
                           if (self) LoadVrScene(self->Scene360, self->gameObject()->name, self->VRWarning);
                       });
    });
}

// ---- the item ------------------------------------------------------------------------------------

void InteractiveVideo360::SetPageExperience(Ref<VideoExperience360> _pageExperience) {
    // Copy first, move second: after the move the parameter may be empty. Both members refer to
    // the same page, one typed for PlayVideo and one as the base class.
    videoExperience = _pageExperience;
    pageExperience = Ref<PageExperience>(std::move(_pageExperience));
}

void InteractiveVideo360::EndHoveringBehavior() { page_items::ShowReticle(true); }

void InteractiveVideo360::ClickedBehavior() {
    if (!videoExperience) {
        Log::Error("360 video \"" + gameObject()->name + "\" belongs to no 360 video page");
        return;
    }
    // PlayVideo takes no yaw and later reads it from the page, so it is set before that call.
    videoExperience->CorrectiveRotation = CorrectiveRotation;
    if (auto recorder = GetComponent<RecordProgress>()) {
        recorder->SetFloaterProgress();
    } else {
        // An earlier trip's step must not be saved as this video's.
        Log::Warning("360 video \"" + gameObject()->name + "\" has no RecordProgress: no step is staged");
        if (auto assist = RecordProgressAssist::instance) assist->SetupRecordProgress("", "", "");
    }
    // Comes last, once the yaw and the progress step are settled, because it starts the way out of
    // this scene.
    videoExperience->PlayVideo(videoClip);
}

}  // namespace arbook
