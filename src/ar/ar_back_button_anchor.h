#pragma once
// Holds the AR back button and follows the current page; parked (hidden, at the origin) while no page is current.
#include "platform/core/component.h"

namespace arbook {

class ExperienceControl;

class ARBackButtonAnchor : public Behaviour {
public:
    // Set by the first anchor (or when the stored one died); a later live one destroys its own object.
    // Not cleared on destruction.
    static inline Ref<ARBackButtonAnchor> Instance;

    Ref<ExperienceControl> CurrentExperience;

    void ConnectToExperience(const Ref<ExperienceControl>& target);
    void DisconnectFromExperience();

    void Awake() override;

    static void ResetStatics() { Instance.Reset(); }
};

}  // namespace arbook
