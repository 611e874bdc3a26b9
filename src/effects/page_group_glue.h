#pragma once
// Glue for pages printed as a group: a found or lost page is forwarded to the experience controllers
// of the group's main page and of the other pages.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace arbook {

class animationControl : public Behaviour {
public:
    Ref<GameObject> scientistManager;  // carries the main page group's experience controller
    Ref<GameObject> managerController;  // carries the managerControl of the other groups
    std::vector<Ref<GameObject>> otherManagers;

    void TargetFound();
    void TargetLost();
    void OnApplicationFocus(bool focused) override;
};

class managerControl : public Behaviour {
public:
    // TrackingLost on the experience controller of every direct child, in child order.
    void TargetLost();
};

}  // namespace arbook
