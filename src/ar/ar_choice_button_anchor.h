#pragma once
// One of the two choice buttons (play the intro / skip it) of a page with the skip option.
#include "platform/core/component.h"

namespace arbook {

class ExperienceControl;

class ARChoiceButtonAnchor : public Behaviour {
public:
    // Both always hold the same page.
    Ref<ExperienceControl> CurrentExperience;
    Ref<ExperienceControl> curExp;

    // Takes the page and shows the button; it does not move.
    void ConnectToExperience(const Ref<ExperienceControl>& target);
    void DisconnectFromExperience();
};

}  // namespace arbook
