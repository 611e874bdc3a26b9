#pragma once
// The science experience: one item that moves the presenter figure to its anchor and plays the science
// timeline; a reset stops it and hides the figure, a lost page puts the figure back where it stood.
#include "ar/page_items.h"
#include "platform/core/math.h"

namespace arbook {

class TimelineAsset;
class TimelinePlayer;

class InteractiveSciencePopup : public InteractiveItem {
public:
    // ---- handed over by the ScienceExperience ----
    Ref<TimelinePlayer> playableDirector;
    Ref<TimelineAsset> playableAsset;
    // ---- designer-set ----
    Ref<Transform> professor;        // the presenter figure
    Ref<Transform> professorAnchor;  // where it stands while the timeline plays
    // ---- state ----
    // Where the figure stood on creation, in its parent's space: the page moves with its tracking, so the
    // figure goes back to the same place on the page rather than to where the page was then.
    Vec3 professorPositionOrig{0, 0, 0};

    void InitPlayableAssets(Ref<TimelinePlayer> _playableDirector, Ref<TimelineAsset> _playableAsset);
    // Stops the timeline and hides the figure.
    void ResetExperience();
    // Puts the figure back where it stood.
    void TargetLost() override;

protected:
    void OnCreate() override;
    void HoveringBehavior() override {}
    void EndHoveringBehavior() override {}
    void ClickedBehavior() override;
};

class ScienceExperience : public PageExperience {
public:
    // ---- designer-set ----
    Ref<TimelinePlayer> playableDirector;
    Ref<TimelineAsset> scienceTimeline;
    // ---- state ----
    Ref<InteractiveSciencePopup> sciencePopup;  // the first one below this object, inactive ones included

    void Awake() override;

protected:
    // The reticle is left as it is.
    void TurnOnExperienceBehavior() override { ShowPopup(true); }
    void TurnOffExperienceBehavior() override { ShowPopup(false); }
    void ResetExperienceBehavior() override {
        if (sciencePopup) sciencePopup->ResetExperience();
    }
    void TargetFoundBehavior() override {
        if (sciencePopup) sciencePopup->TargetFound();
    }
    void TargetLostBehavior() override {
        if (sciencePopup) sciencePopup->TargetLost();
    }

private:
    void ShowPopup(bool shown) {
        if (sciencePopup) sciencePopup->gameObject()->SetActive(shown);
    }
};

}  // namespace arbook
