#pragma once
// Clicks and taps on UI buttons: the pointer (a mouse on the desktop; finger 0 moves it too) pressed and
// released over the same interactable button clicks it, as on the phone. The button is the topmost one
// under the pointer on a screen-space canvas (the highest sortingOrder, then the last in hierarchy order).
// Runs each frame at the scheduler step, before routines, so a click's handlers run in the frame of the release.
// A click logs `Clicked "Canvas/MainPanel/Play"` (the button's path from the scene root) before its handlers run.
#include "platform/core/math.h"

namespace arbook {

class Button;

class PointerClicks {
public:
    // The button a press at this screen position (pixels from the bottom-left) lands on, or null.
    static Button* ButtonAt(const Vec2& position);
    // Put the click step in (RegisterUiTypes does).
    static void Install();
};

}  // namespace arbook
