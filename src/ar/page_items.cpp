#include "ar/page_items.h"

#include "interaction/gaze_reticle.h"

namespace arbook::page_items {

void ShowReticle(bool shown) {
    if (auto reticle = GazeReticle::instance()) reticle->ToggleOnOff(shown);
}

void ClearPreviousGaze() {
    if (auto reticle = GazeReticle::instance()) reticle->previousGazeInteraction.Reset();
}

Ref<GameObject> FirstChildObject(const Component& item) {
    Transform* t = item.transform();
    if (!t || t->childCount() == 0) return {};
    return Ref<GameObject>(t->GetChild(0)->gameObject());
}

void ContentEnded(const InteractiveItem& item, const Ref<GameObject>& outline, bool& running) {
    if (outline) outline->SetActive(true);
    running = false;
    ShowReticle(true);
    if (!item.isHovering) ClearPreviousGaze();
}

}  // namespace arbook::page_items
