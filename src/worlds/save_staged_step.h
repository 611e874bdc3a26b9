#pragma once
// Lets a world's scene data save the step that the portal staged on the way in: a timeline or animation
// event at the moment the world counts as seen calls TriggerSave. The account store's assist lives on a
// persistent object that scene data cannot name, so this stands in the scene for it.
#include "platform/core/component.h"

namespace arbook {

class SaveStagedStep : public Behaviour {
public:
    // The assist's TriggerSave: records the staged step once, for a signed-in parent; without an assist
    // (a world opened on its own) nothing is staged and nothing is saved.
    void TriggerSave();
};

}  // namespace arbook
