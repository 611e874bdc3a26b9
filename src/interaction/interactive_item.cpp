/*
 * Wraps each subclass's hover and click hooks with the shared hover flag and the owner callback,
 * which runs before the item's own click.
 */
#include "interaction/interactive_item.h"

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
    if (ownerClick_) ownerClick_(*this);
    ClickedBehavior();
}

}  // namespace arbook
