#pragma once
// A plain page experience and item for test scenes: they switch a content object and count what
// happens to them, so scenes and tests can see the page protocol at work.
#include <string>

#include "ar/page_experience.h"
#include "interaction/interactive_item.h"

namespace arbook {

class CountingInteractiveItem;

class CountingPageExperience : public PageExperience {
public:
    Ref<GameObject> content;  // shown while the experience is on
    Ref<CountingInteractiveItem> item;

    bool isOn = false;
    int turnOnCount = 0;
    int resetCount = 0;
    int lostCount = 0;

protected:
    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;
};

class CountingInteractiveItem : public InteractiveItem {
public:
    int hoverCount = 0;
    int endHoverCount = 0;
    int clickCount = 0;
    int lostCount = 0;

    void TargetLost() override { ++lostCount; }

protected:
    void OnCreate() override;
    void HoveringBehavior() override { ++hoverCount; }
    void EndHoveringBehavior() override { ++endHoverCount; }
    void ClickedBehavior() override;
};

}  // namespace arbook
