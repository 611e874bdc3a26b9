/*
 * Runs one page from found to lost. Awake subscribes to the target handler and gathers the page's
 * experiences, and Start puts the page in its lost state. A found edge settles whether the intro
 * counts as seen, using the static controller and number shared by all pages, then offers the
 * choice buttons or calls PlayExperience. That either turns the experiences on or plays the
 * timeline, with IntroWait finishing the job. A lost edge stops the timeline and hides the page's
 * content again.
 */
#include "ar/experience_control.h"

#include "ar/ar_back_button_anchor.h"
#include "ar/ar_choice_button_anchor.h"
#include "ar/image_target_manager.h"
#include "ar/page_items.h"
#include "ar/particle_manager.h"
#include "interaction/interactive_item.h"
#include "platform/core/log.h"
#include "platform/timeline/timeline_player.h"
#include "vr/stereo_vr_helper.h"

namespace arbook {

void ExperienceControl::ResetStatics() {
    currentController.Reset();
    lastExperience = 0;
}

void ExperienceControl::Awake() {
    trackableHandler = gameObject()->GetComponentInChildren<ImageTargetHandler>(true);
    if (trackableHandler) {
        foundToken_ = trackableHandler->found.Subscribe([this] { TrackingFound(); }, this);
        lostToken_ = trackableHandler->lost.Subscribe([this] { TrackingLost(); }, this);
        imageTarget = Ref<Transform>(trackableHandler->transform());
    } else {
        Log::Error("ExperienceControl on \"" + gameObject()->name + "\" has no target handler");
    }
    pageExperienceCollection = PageExperienceCollection::Create(gameObject()->GetComponents<PageExperience>());
    TurnOffButtons();
}

void ExperienceControl::Start() { TrackingLost(); }

void ExperienceControl::OnDestroy() {
    if (trackableHandler.get()) {
        trackableHandler->found.Unsubscribe(foundToken_);
        trackableHandler->lost.Unsubscribe(lostToken_);
    }
}

// The steps depend on their order. For a linked page 2 with numberOff 3 the pair is 2 and 5: if
// page 7 played last, step 1 clears the intro flag, while after page 2 or 5 it is kept.
void ExperienceControl::TrackingFound() {
    // 1. Returning to a pair after another page was played replays the intro.
    if (linked && lastExperience != experienceNumber && lastExperience != experienceNumber + numberOff)
        SetIntroPlayed(false);
    // 2. Nothing else while a portal takes the user into a VR scene.
    if (StereoVRHelper::transitioning) return;
    // 3. Becoming the current controller.
    if (currentController.get() != this) {
        if (currentController) {
            if (linked) {
                auto manager = ImageTargetManager::Instance;
                int partner = numberOff + experienceNumber;
                if (manager && partner >= 0 && partner < static_cast<int>(manager->experiences.size())) {
                    // The partner's flag is read before the previous controller's is cleared
                    // below, since the partner may be that very controller.
                    if (auto& p = manager->experiences[static_cast<std::size_t>(partner)]; p && p->IntroPlayed())
                        SetIntroPlayed(true);
                } else if (manager) {
                    Log::Error("ExperienceControl \"" + gameObject()->name + "\": linked partner " +
                               std::to_string(partner) + " is outside the manager's experiences");
                }
            }
            // The page being left forgets its intro, so returning to it replays the intro unless a
            // linked partner hands the flag back.
            currentController->SetIntroPlayed(false);
        } else if (!currentController.IsNull()) {
            // A controller of a scene that has since been unloaded: only its number is read.
            if (currentController->experienceNumber == experienceNumber) SetIntroPlayed(true);
            if (linked && currentController->experienceNumber == experienceNumber + numberOff) SetIntroPlayed(true);
        }
        currentController = Ref<ExperienceControl>(this);
    }
    // 4. The reticle hides while the page plays.
    SetReticle(false);
    // 5. The page's particles and the AR back button follow this page.
    if (ParticleManager::Instance) ParticleManager::Instance->ConnectToExperience(imageTarget);
    if (ARBackButtonAnchor::Instance) ARBackButtonAnchor::Instance->ConnectToExperience(Ref<ExperienceControl>(this));
    // 6. The play-or-skip choice, or the page at once.
    if (skipOption) TurnOnButtons();
    else PlayExperience();
}

// With the intro already seen the experiences come on at once. Otherwise they stay off while the
// timeline plays.
void ExperienceControl::PlayExperience() {
    TurnOffButtons();
    lastExperience = experienceNumber;
    if (introPlayed_) {
        if (usesReticle) SetReticle(true);
        pageExperienceCollection->TurnOnExperiences();
        return;
    }
    if (playableDirector) {
        playableDirector->Play();
        directorCoroutine = StartRoutine(IntroWait());
    }
    pageExperienceCollection->TurnOffExperiences();
}

// Also ends when the director is destroyed, as the condition tests the reference on each check.
// With skipOption the intro is not marked as seen, so a further PlayExperience plays the timeline
// again.
Routine ExperienceControl::IntroWait() {
    co_await While([this] { return playableDirector && playableDirector->state() == PlayState::Playing; });
    if (skipOption) {
        TurnOnButtons();
    } else {
        if (playableDirector && playableDirector->playableAsset()) SetIntroPlayed(true);
        pageExperienceCollection->IntroComplete();
        if (usesReticle) SetReticle(true);
    }
}

void ExperienceControl::SkipExperience() {
    SetIntroPlayed(true);
    TurnOffButtons();
    pageExperienceCollection->TurnOnExperiences();
    if (interactiveItem) interactiveItem->Clicked();
}

void ExperienceControl::TrackingLost() {
    if (playableDirector) {
        // Left running, IntroWait would take the stopped timeline for a finished one and complete
        // the intro on a page that is out of view.
        if (directorCoroutine) StopRoutine(directorCoroutine);
        playableDirector->Stop();
    }
    if (ParticleManager::Instance) ParticleManager::Instance->DisconnectFromExperience();
    if (ARBackButtonAnchor::Instance) ARBackButtonAnchor::Instance->DisconnectFromExperience();
    TurnOffButtons();
    // Without this option the flag outlasts the loss, and the same page found again goes straight
    // to its experiences.
    if (resetExperienceOnTargetLost) SetIntroPlayed(false);
    SetReticle(false);
    pageExperienceCollection->TargetLost();
}

// The buttons are handed to their anchors together with this controller rather than activated
// here; one without an anchor is passed over.
void ExperienceControl::TurnOnButtons() {
    for (const auto& button : {goToVRButton, playExpButton}) {
        if (!button) continue;
        if (auto anchor = button->GetComponent<ARChoiceButtonAnchor>())
            anchor->ConnectToExperience(Ref<ExperienceControl>(this));
    }
}

void ExperienceControl::TurnOffButtons() {
    for (const auto& button : {goToVRButton, playExpButton})
        if (button) button->SetActive(false);
}

void ExperienceControl::SetReticle(bool on) {
    page_items::ShowReticle(on);
}

}  // namespace arbook
