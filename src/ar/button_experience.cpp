/*
 * Latches a button on a click and releases it on request. A click first has the experience release
 * its running button, so the new latch is set last; clicking a latched button changes nothing.
 */
#include "ar/button_experience.h"

#include "platform/routines/routine.h"

namespace arbook {

void InteractiveButton::OnCreate() { pageExperience = gameObject()->GetComponentInParent<ButtonExperience>(true); }

void InteractiveButton::ClickedBehavior() {
    if (buttonPlaying) return;
    if (buttonExperience) buttonExperience->TurnOffCurrentButton();
    SetIsTriggered(true);
    buttonPlaying = true;
    page_items::ShowReticle(false);
}

void InteractiveButton::TurnOffButton() {
    SetIsTriggered(false);
    buttonPlaying = false;
    StopAllRoutines();
}

void InteractiveButton::TargetLost() {
    TurnOffButton();
    gameObject()->SetActive(false);
}

}  // namespace arbook
