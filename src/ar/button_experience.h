#pragma once
// Button experiences: buttons on the page that latch when pressed, until another button of the experience
// is pressed, the experience is reset or the page is lost. A press starts nothing itself: what it shows
// belongs to other components the scene puts on the button.
#include <vector>

#include "ar/page_items.h"

namespace arbook {

class ButtonExperience;

class InteractiveButton : public InteractiveItem {
public:
    Ref<ButtonExperience> buttonExperience;
    bool buttonPlaying = false;  // latched

    void SetButtonControl(ButtonExperience* _buttonControl) {
        buttonExperience = Ref<ButtonExperience>(_buttonControl);
    }
    // Releases the button and ends the routines running on it.
    void TurnOffButton();
    void TargetLost() override;

protected:
    void OnCreate() override;
    void HoveringBehavior() override { page_items::Hovering(buttonPlaying); }
    void EndHoveringBehavior() override { page_items::EndHovering(buttonPlaying); }
    void ClickedBehavior() override;
};

using ButtonExperienceBase = page_items::ItemExperience<
    ButtonExperience, InteractiveButton, &InteractiveButton::SetButtonControl,
    &InteractiveButton::buttonPlaying, &InteractiveButton::TurnOffButton>;

class ButtonExperience : public ButtonExperienceBase {
public:
    // Every InteractiveButton below this object, inactive ones included.
    std::vector<Ref<InteractiveButton>> buttonArray;

    void TurnOffCurrentButton() { TurnOffRunning(); }

private:
    friend ButtonExperienceBase;
    std::vector<Ref<InteractiveButton>>& Items() { return buttonArray; }
};

}  // namespace arbook
