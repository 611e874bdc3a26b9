#pragma once
// The mouse and keys standing in for the phone on a desktop window:
//   drag with the primary button   looks around: the gyroscope's attitude turns with the mouse
//                                  (kDegreesPerPixel; the pitch stays within +-85 degrees)
//   click                          a tap (the pointer goes on to Input as it is)
//   V                              the next viewing mode: full screen, headset, mixed, and round again
//   Escape (or Android's Back)     the back action: out of a VR world, else the AR scene's back button
//   Ctrl+Q                         closes the window (SdlWindow makes it a Quit)
// The reticle needs nothing of its own: it dwells on what the screen's centre looks at.
#include "platform/core/math.h"
#include "platform/device/platform_window.h"

namespace arbook::app {

class DesktopControls {
public:
    static constexpr float kDegreesPerPixel = 0.25f;
    static constexpr float kMaxPitch = 85.0f;

    // True when the event was used up here (keys it knows); pointer events always go on to Input too.
    bool Handle(const WindowEvent& event);
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }

    // The back action as Escape does it; false when there is nothing to go back from.
    static bool Back();
    // Step to the next viewing mode and log it.
    static void NextViewingMode();

private:
    bool held_ = false;
    Vec2 last_{0, 0};
    float yaw_ = 0;
    float pitch_ = 0;
};

}  // namespace arbook::app
