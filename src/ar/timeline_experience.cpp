/*
 * Runs a clicked item's timeline as one cycle: the click turns the page's experiences off and
 * hands PlayTimeline a completion that turns them on again. DirectorRoutine waits for the player,
 * resets this experience and then runs that completion. A lost page breaks the cycle by stopping
 * the wait and dropping the completion.
 */
#include "ar/timeline_experience.h"

#include "interaction/gaze_reticle.h"
#include "platform/core/log.h"
#include "platform/timeline/timeline_player.h"

namespace arbook {

void InteractiveTimeline::OnCreate() { pageExperience = gameObject()->GetComponentInParent<TimelineExperience>(true); }

void InteractiveTimeline::ClickedBehavior() {
    auto* experience = dynamic_cast<TimelineExperience*>(pageExperience.get());
    if (!experience) {
        Log::Error("InteractiveTimeline on \"" + gameObject()->name + "\" has no TimelineExperience above it");
        return;
    }
    // Every experience of the page, this one included, is off while the timeline plays and on after it.
    const auto pageExperiences = experience->gameObject()->GetComponents<PageExperience>();
    for (const auto& e : pageExperiences)
        if (e) e->TurnOffExperience();
    experience->PlayTimeline(timeline, [pageExperiences] {
        for (const auto& e : pageExperiences)
            if (e) e->TurnOnExperience();
    });
    if (auto reticle = GazeReticle::instance()) reticle->Reset();
}

void TimelineExperience::PlayTimeline(Ref<TimelineAsset> timeline, std::function<void()> OnCompleteBehaviour) {
    OnComplete = std::move(OnCompleteBehaviour);
    if (experienceDirector) experienceDirector->Play(timeline);
    else Log::Error("TimelineExperience on \"" + gameObject()->name + "\" has no timeline player");
    // Without a player the wait ends on the next frame, so the page still comes back on.
    directorCoroutine = StartRoutine(DirectorRoutine());
}

Routine TimelineExperience::DirectorRoutine() {
    // Any state other than Playing ends the wait, so a paused player counts as finished too.
    While playing([this] { return experienceDirector && experienceDirector->state() == PlayState::Playing; });
    co_await playing;
    ResetExperienceBehavior();
    if (OnComplete) {
        // Moved out and cleared before the call, so that a completion which starts another
        // timeline keeps the new OnComplete it sets.
        auto complete = std::move(OnComplete);
        OnComplete = nullptr;
        complete();
    }
}

void TimelineExperience::TurnOnExperienceBehavior() {
    page_items::ShowReticle(true);
    // The models are not shown here, which is why a turn-off followed by a turn-on leaves them
    // hidden.
    page_items::ShowObjects(interactiveTimelines, true);
}

void TimelineExperience::TurnOffExperienceBehavior() {
    page_items::ShowReticle(false);
    page_items::ShowObjects(models, false);
    page_items::ShowObjects(interactiveTimelines, false);
}

void TimelineExperience::ResetExperienceBehavior() {
    if (experienceDirector) experienceDirector->SetPlayableAsset({});
    TurnOffExperience();
    TurnOnExperience();
}

void TimelineExperience::TargetLostBehavior() {
    // The wait has to go first: if it saw the player stop, it would reset the experience and turn
    // the lost page back on.
    if (directorCoroutine) StopRoutine(directorCoroutine);
    OnComplete = nullptr;
    if (experienceDirector) experienceDirector->SetPlayableAsset({});
    TurnOffExperience();
}

}  // namespace arbook
