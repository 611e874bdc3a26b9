#pragma once
// Popup experiences: items that unfold a hidden panel with a turn when clicked. Open popups stay open
// while other items of the page are clicked; turning the experience off or losing the page closes them.
#include <vector>

#include "ar/page_items.h"
#include "platform/core/math.h"
#include "platform/tweens/tween.h"

namespace arbook {

class InteractivePopup : public InteractiveItem {
public:
    // ---- designer-set ----
    Ref<GameObject> pivot;  // the panel that unfolds; hidden on creation
    Vec3 targetRotation{0, 0, 0};  // local Euler angles of the open panel
    float popupAnimationTime = 0.5f;

    // Closes the popup: the item's object and its panel hidden, the panel back at the identity rotation.
    void ResetState();
    void TargetLost() override { ResetState(); }

protected:
    void OnCreate() override;
    void HoveringBehavior() override {}
    void EndHoveringBehavior() override { page_items::ShowReticle(true); }
    // Never triggered: the popup may be clicked again once the gaze has left it.
    void ClickedBehavior() override;

private:
    TweenHandle opening_;
};

class PopupExperience : public PageExperience {
public:
    // Every InteractivePopup below this object, inactive ones included.
    std::vector<Ref<InteractivePopup>> interactivePopups;

    void Awake() override { interactivePopups = gameObject()->GetComponentsInChildren<InteractivePopup>(true); }

protected:
    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    // Clicking another item of the page leaves open popups open.
    void ResetExperienceBehavior() override {}
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;
};

}  // namespace arbook
