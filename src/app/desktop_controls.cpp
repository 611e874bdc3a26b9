/*
 * Translates window events into head movement, viewing modes and the back action. Pointer events
 * update the drag state and are still passed on, so a press can both begin a drag and be a tap;
 * the known keys are used up here. The angles add up over successive drags and are sent to Input
 * as one complete attitude.
 */
#include "app/desktop_controls.h"

#include <algorithm>

#include "ar/ar_buttons.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/input.h"
#include "vr/vr_manager.h"
#include "vr/xr_helper.h"

namespace arbook::app {

bool DesktopControls::Handle(const WindowEvent& e) {
    switch (e.type) {
        case WindowEventType::PointerDown:
            if (e.button == 0) {
                held_ = true;
                last_ = e.position;
            }
            return false;
        case WindowEventType::PointerUp:
            if (e.button == 0) held_ = false;
            return false;
        case WindowEventType::PointerMoved:
            if (held_) {
                // Dragging the view: moving the mouse right turns the head right, up tilts it up.
                const Vec2 d = e.position - last_;
                last_ = e.position;
                // Only the movement since the last event is added. Dragging 40 pixels right and 20
                // down adds 10 degrees of yaw and takes 5 from the pitch. Yaw may grow past 360,
                // while pitch stops at its limit.
                yaw_ += d.x * kDegreesPerPixel;
                pitch_ = std::clamp(pitch_ - d.y * kDegreesPerPixel, -kMaxPitch, kMaxPitch);
                Input::SetGyroAttitude(Gyroscope::Upright(pitch_, yaw_));
            }
            return false;
        case WindowEventType::KeyDown:
            if (e.key == "V" || e.key == "v") {
                NextViewingMode();
                return true;
            }
            if (e.key == "Escape" || e.key == "Back") {
                // The key counts as used even when there was nothing to go back from.
                if (!Back()) Log::Info("Back: nothing to go back from here");
                return true;
            }
            return false;
        default: return false;
    }
}

bool DesktopControls::Back() {
    Engine& engine = Engine::Get();
    // The VR world is asked first, so one press leaves it without also pressing an AR button.
    if (auto vr = engine.FindObjectOfType<VRManager>(); vr && vr->isActiveAndEnabled()) {
        Log::Info("Back: leaving the VR world");
        vr->GoBack();
        return true;
    }
    for (auto& button : engine.FindObjectsOfType<ARBackButton>())
        if (button->isActiveAndEnabled()) {
            Log::Info("Back: the AR scene's back button");
            button->Clicked();
            return true;
        }
    return false;
}

void DesktopControls::NextViewingMode() {
    ViewingMode next = ViewingMode::FullScreen;
    switch (XRHelper::CurrentViewingMode()) {
        case ViewingMode::FullScreen: next = ViewingMode::Headset; break;
        case ViewingMode::Headset: next = ViewingMode::Mixed; break;
        case ViewingMode::Mixed: next = ViewingMode::FullScreen; break;
    }
    XRHelper::SetViewingMode(next);
    Log::Info(std::string("Viewing mode: ") + XRHelper::ViewingModeName(next));
}

}  // namespace arbook::app
