/*
 * Routes one polled window event into the engine's shared Screen and Input state. The return value
 * tells the host whether the event was used up here or is still its own to handle.
 */
#include "platform/device/platform_window.h"

#include "platform/core/screen.h"
#include "platform/device/input.h"

namespace arbook {

bool ApplyWindowEvent(const WindowEvent& e) {
    switch (e.type) {
        case WindowEventType::Resized:
            // A size without area, such as 0 x 0, leaves the screen at its earlier size, yet the
            // event still counts as applied.
            if (e.width > 0 && e.height > 0) Screen::SetSize(e.width, e.height);
            return true;
        case WindowEventType::PointerDown: Input::SetPointer(e.position, true, e.button); return true;
        case WindowEventType::PointerMoved: Input::SetPointer(e.position); return true;
        case WindowEventType::PointerUp: Input::SetPointer(e.position, false, e.button); return true;
        case WindowEventType::TouchBegan: Input::SetTouch(e.fingerId, e.position, TouchPhase::Began); return true;
        case WindowEventType::TouchMoved: Input::SetTouch(e.fingerId, e.position, TouchPhase::Moved); return true;
        case WindowEventType::TouchEnded: Input::SetTouch(e.fingerId, e.position, TouchPhase::Ended); return true;
        default: return false;
    }
}

}  // namespace arbook
