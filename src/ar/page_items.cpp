/*
 * Housekeeping shared by page items: it switches the gaze reticle, forgets the last dwell, finds
 * markers and hides groups of objects. The reticle is looked up on each call, so in a scene
 * without one those calls do nothing.
 */
#include "ar/page_items.h"

#include "interaction/gaze_reticle.h"
#include "platform/routines/routine_scheduler.h"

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
    // While the item is still hovered the last dwell stays on record, so the same gaze does not
    // start the content again.
    if (!item.isHovering) ClearPreviousGaze();
}

namespace {

Routine HideAgainNextFrame(std::vector<Ref<GameObject>> objects) {
    co_await NextFrame{};
    // Tested afresh after the wait, since an object may have gone by the next frame.
    for (const auto& object : objects)
        if (object) object->SetActive(false);
}

}  // namespace

void HideNowAndNextFrame(std::vector<Ref<GameObject>> objects, Object* owner) {
    for (const auto& object : objects)
        if (object) object->SetActive(false);
    // Moved only now, because the loop above still needs the list.
    RoutineScheduler::Run(HideAgainNextFrame(std::move(objects)), owner);
}

std::vector<Ref<GameObject>> ObjectsOf(const std::vector<Ref<Transform>>& transforms) {
    std::vector<Ref<GameObject>> out;
    out.reserve(transforms.size());
    for (const auto& t : transforms)
        if (t) out.emplace_back(t->gameObject());
    return out;
}

}  // namespace arbook::page_items
