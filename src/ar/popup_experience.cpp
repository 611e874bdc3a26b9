/*
 * Unfolds a popup's panel on a click and folds it away when the experience is turned off or the
 * page is lost. Both ways of closing end in ResetState, which also hides the clickable item, so
 * turning the experience on has to show the items again. The panels themselves stay hidden until
 * the next click.
 */
#include "ar/popup_experience.h"

#include "platform/core/log.h"

namespace arbook {

void InteractivePopup::OnCreate() {
    pageExperience = gameObject()->GetComponentInParent<PopupExperience>(true);
    // Only the panel is hidden here; the item's own object is left as it is.
    if (pivot) pivot->SetActive(false);
}

void InteractivePopup::ClickedBehavior() {
    if (!pivot) {
        Log::Error("InteractivePopup on \"" + gameObject()->name + "\" has no pivot to unfold");
        return;
    }
    pivot->SetActive(true);
    // A second click turns again towards the same rotation; one turn at a time.
    opening_.Cancel();
    opening_ = Tween::RotateLocal(pivot, targetRotation, popupAnimationTime).SetEase(Ease::OutBack);
}

void InteractivePopup::ResetState() {
    // A turn still under way would reopen the closed panel.
    opening_.Cancel();
    opening_ = {};
    gameObject()->SetActive(false);
    if (pivot) {
        pivot->SetActive(false);
        // The next click then turns from the closed position again, not from wherever the last
        // turn stopped.
        pivot->transform()->SetLocalRotation(math::Identity());
    }
}

void PopupExperience::TurnOnExperienceBehavior() {
    page_items::ShowReticle(true);
    page_items::ShowObjects(interactivePopups, true);
}

void PopupExperience::TurnOffExperienceBehavior() {
    page_items::ShowReticle(false);
    // Walks a copy, so a change to the list while a popup closes cannot upset the loop.
    for (const auto& popup : std::vector(interactivePopups))
        if (popup) popup->ResetState();
}

void PopupExperience::TargetLostBehavior() {
    page_items::ShowReticle(false);
    for (const auto& popup : std::vector(interactivePopups))
        if (popup) popup->TargetLost();
}

}  // namespace arbook
