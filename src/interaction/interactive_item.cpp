#include "interaction/interactive_item.h"

#include "ar/page_experience.h"

namespace arbook {

void InteractiveItem::Hovering() {
    HoveringBehavior();
    isHovering = true;
}

void InteractiveItem::EndHovering() {
    isHovering = false;
    EndHoveringBehavior();
}

void InteractiveItem::Clicked() {
    if (pageExperience) {
        if (auto collection = pageExperience->collection()) collection->ResetAllExceptThis(pageExperience.get());
    }
    ClickedBehavior();
}

}  // namespace arbook
