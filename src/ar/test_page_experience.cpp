/*
 * Switches the content object and counts page events and clicks; a reset and a lost page both end
 * with the content off.
 */
#include "ar/test_page_experience.h"

#include "platform/core/log.h"

namespace arbook {

void TestPageExperience::TurnOnExperienceBehavior() {
    isOn = true;
    // Goes up on each call, even when the experience is already on.
    ++turnOnCount;
    if (content) content->SetActive(true);
}

void TestPageExperience::TurnOffExperienceBehavior() {
    isOn = false;
    if (content) content->SetActive(false);
}

void TestPageExperience::ResetExperienceBehavior() {
    ++resetCount;
    TurnOffExperienceBehavior();
}

void TestPageExperience::TargetLostBehavior() {
    // One loss adds one here and, with an item set, one to the item's own lostCount.
    ++lostCount;
    TurnOffExperienceBehavior();
    if (item) item->TargetLost();
}

void TestInteractiveItem::OnCreate() {
    // The experience of its own kind among its parents (the page object).
    pageExperience = gameObject()->GetComponentInParent<TestPageExperience>(true);
}

void TestInteractiveItem::ClickedBehavior() {
    ++clickCount;
    Log::Info("Clicked " + gameObject()->name);
}

}  // namespace arbook
