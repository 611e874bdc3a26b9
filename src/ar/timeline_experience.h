#pragma once
// Timeline experiences: items that play a timeline on the page's shared timeline player. While it plays
// every experience of the page is off; when it ends they are all turned on again. A lost page stops the
// timeline and turns nothing back on.
#include <functional>
#include <vector>

#include "ar/page_items.h"
#include "platform/routines/routine.h"

namespace arbook {

class TimelineAsset;
class TimelinePlayer;

class InteractiveTimeline : public InteractiveItem {
public:
    Ref<TimelineAsset> timeline;  // designer-set: played when clicked

protected:
    void OnCreate() override;
    void HoveringBehavior() override {}
    void EndHoveringBehavior() override {}
    void ClickedBehavior() override;
};

class TimelineExperience : public PageExperience {
public:
    // ---- designer-set ----
    Ref<TimelinePlayer> experienceDirector;  // plays the clicked item's timeline

    // ---- state ----
    // Every InteractiveTimeline below this object, inactive ones included.
    std::vector<Ref<InteractiveTimeline>> interactiveTimelines;
    RoutineHandle directorCoroutine;  // the end-of-timeline wait, once one was started
    std::function<void()> OnComplete;  // run once when the current timeline ends

    void Awake() override {
        interactiveTimelines = gameObject()->GetComponentsInChildren<InteractiveTimeline>(true);
    }
    // The completion holds the page's experiences: dropped with the page, so they free each other.
    void OnDestroy() override { OnComplete = nullptr; }

    // Plays `timeline` on the shared player; when it stops, the experience is reset and
    // `OnCompleteBehaviour` runs (unless the page is lost first).
    void PlayTimeline(Ref<TimelineAsset> timeline, std::function<void()> OnCompleteBehaviour);

protected:
    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    // Ends with the items shown, the models hidden and the reticle shown.
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

private:
    Routine DirectorRoutine();
};

}  // namespace arbook
