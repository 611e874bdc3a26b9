#pragma once
// What the page experiences with markers share: the models, videos, audio markers and buttons of a page.
//
// Each kind is a pair of an experience on the page object and items among its descendants. Their items
// show and hide with the experience; turning the experience off or resetting it turns its running item
// off; a lost page reaches every item, which stops and hides itself. An item whose content runs hides
// the reticle while it is hovered and takes no dwell; when the content ends on its own the marker and the
// reticle come back, and an item no longer looked at may be dwell-clicked again at once.
#include <vector>

#include "ar/page_experience.h"
#include "platform/core/transform.h"
#include "interaction/interactive_item.h"
#include "platform/core/game_object.h"

namespace arbook::page_items {

// Shows or hides the scene's reticle, if it has one.
void ShowReticle(bool shown);
// Lets the object the last dwell clicked be dwell-clicked again while it is still hovered.
void ClearPreviousGaze();
// The marker of an item: the object of its first child (none without children).
Ref<GameObject> FirstChildObject(const Component& item);

// Hover of an item: while its content runs the reticle stays hidden.
inline void Hovering(bool running) {
    if (running) ShowReticle(false);
}
// End of hover: the reticle comes back; an idle item may be dwell-clicked again at once.
inline void EndHovering(bool running) {
    ShowReticle(true);
    if (!running) ClearPreviousGaze();
}
// The item's content ended on its own: marker and reticle back, the item idle.
void ContentEnded(const InteractiveItem& item, const Ref<GameObject>& outline, bool& running);

// Shows or hides every item's marker.
template <class Item>
void ShowOutlines(const std::vector<Ref<Item>>& items, bool shown) {
    for (const auto& item : items)
        if (item && item->outline) item->outline->SetActive(shown);
}

// Shows or hides the object of every item (or transform) in the list.
template <class T>
void ShowObjects(const std::vector<Ref<T>>& items, bool shown) {
    for (const auto& item : items)
        if (item) item->gameObject()->SetActive(shown);
}

// Hides the objects at once and again on the next frame (a routine of the scheduler, run for `owner`), so
// that whatever else the frame of a lost page shows stays hidden too.
void HideNowAndNextFrame(std::vector<Ref<GameObject>> objects, Object* owner);
// The objects of the transforms.
std::vector<Ref<GameObject>> ObjectsOf(const std::vector<Ref<Transform>>& transforms);

// The experience side: it takes its items (every `Item` below its object, inactive ones included) on
// creation and makes itself their owner (`setControl`) before its first frame. `Self` names its item list
// (Items()); an item runs while its flag `running` is set and `turnOff` ends it.
template <class Self, class Item, void (Item::*setControl)(Self*), bool Item::*running, void (Item::*turnOff)()>
class ItemExperience : public PageExperience {
public:
    void Awake() override { self().Items() = gameObject()->template GetComponentsInChildren<Item>(true); }
    void Start() override {
        for (const auto& item : self().Items())
            if (item) ((*item).*setControl)(&self());
    }

protected:
    // Turns off every item that runs.
    void TurnOffRunning() {
        for (const auto& item : std::vector(self().Items()))
            if (item && (*item).*running) ((*item).*turnOff)();
    }

    void TurnOnExperienceBehavior() override {
        ShowReticle(true);
        ShowObjects(self().Items(), true);
    }
    void TurnOffExperienceBehavior() override {
        ShowReticle(false);
        TurnOffRunning();
        ShowObjects(self().Items(), false);
    }
    void ResetExperienceBehavior() override { TurnOffRunning(); }
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override {
        ShowReticle(false);
        for (const auto& item : std::vector(self().Items()))
            if (item) item->TargetLost();
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

}  // namespace arbook::page_items
