#pragma once
// A button: a click runs its onClick list, unless the button is not interactable or not active.
#include "platform/core/event_list.h"
#include "platform/ui/selectable.h"

namespace arbook {

class Button : public Selectable {
public:
    EventList onClick;
    // A click by the child (pointer, tap or script). False when the button ignored it.
    bool Click();
};

}  // namespace arbook
