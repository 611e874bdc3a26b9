/*
 * Shows and hides a content object with the page's state and counts the calls; reset and loss both
 * end in the turn-off step, which has no counter of its own.
 */
#include "ar/counting_page_experience.h"

#include "platform/core/log.h"

namespace arbook {

void CountingPageExperience::TurnOnExperienceBehavior() {
    isOn = true;
    ++turnOnCount;
    if (content) content->SetActive(true);
}

void CountingPageExperience::TurnOffExperienceBehavior() {
    isOn = false;
    if (content) content->SetActive(false);
}

void CountingPageExperience::ResetExperienceBehavior() {
    ++resetCount;
    TurnOffExperienceBehavior();
}

void CountingPageExperience::TargetLostBehavior() {
    ++lostCount;
    TurnOffExperienceBehavior();
    // The item hears of the loss from here and counts it in its own lostCount.
    if (item) item->TargetLost();
}

void CountingInteractiveItem::OnCreate() {
    // The experience of its own kind among its parents (the page object).
    pageExperience = gameObject()->GetComponentInParent<CountingPageExperience>(true);
}

void CountingInteractiveItem::ClickedBehavior() {
    ++clickCount;
    Log::Info("Clicked " + gameObject()->name);
}

}  // namespace arbook
