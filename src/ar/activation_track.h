#pragma once
// ActivationTrack: what a timeline's activation track does, driven by its event clips. Our timelines carry
// events only, so a page's intro that shows an object binds an event to Show on the object's ActivationTrack
// (the object may be inactive: the call still reaches it).
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace arbook {

class ActivationTrack : public Behaviour {
public:
    void Show() { gameObject()->SetActive(true); }
    void Hide() { gameObject()->SetActive(false); }
};

}  // namespace arbook
