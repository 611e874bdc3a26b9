#pragma once
// Controls the child operates: buttons, input fields, drop-down lists.
#include "platform/core/component.h"

namespace arbook {

class Selectable : public Behaviour {
public:
    bool interactable = true;
    // Interactable, enabled and on an active object.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
};

}  // namespace arbook
