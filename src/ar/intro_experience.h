#pragma once
// The intro experience, which only hides its models when the page is lost, and the experience trigger, an
// item that turns on the page experience it belongs to.
#include "ar/page_items.h"

namespace arbook {

class IntroExperience : public PageExperience {
protected:
    void TurnOnExperienceBehavior() override {}
    void TurnOffExperienceBehavior() override {}
    void ResetExperienceBehavior() override {}
    void TargetFoundBehavior() override {}
    // The models are hidden at once and again a frame later.
    void TargetLostBehavior() override { page_items::HideNowAndNextFrame(page_items::ObjectsOf(models), this); }
};

class InteractiveExperienceTrigger : public InteractiveItem {
public:
    void TargetLost() override { gameObject()->SetActive(false); }

protected:
    // The first page experience of any kind above it.
    void OnCreate() override { pageExperience = gameObject()->GetComponentInParent<PageExperience>(true); }
    void HoveringBehavior() override {
        if (IsTriggered()) page_items::ShowReticle(false);
    }
    void EndHoveringBehavior() override { page_items::ShowReticle(true); }
    // Fires once through the pointer: nothing clears the trigger again.
    void ClickedBehavior() override {
        SetIsTriggered(true);
        page_items::ShowReticle(false);
        if (pageExperience) pageExperience->TurnOnExperience();
    }
};

}  // namespace arbook
