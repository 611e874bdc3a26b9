#pragma once
// Touches, the pointer and the gyroscope, as the frame's code reads them, and the calls that feed
// them (scripts, tests, a window backend). Screen positions are pixels from the bottom-left.
//
// A touch keeps its phase for the frame it was reported in; at the end of the frame a Began or Moved
// touch becomes Stationary (its movement 0), and an Ended or Canceled one goes away. A tap begins in one
// frame and ends in the next. With simulateMouseWithTouches (the default), finger 0 also moves the
// pointer and holds its button 0.
#include <optional>
#include <vector>

#include "platform/core/math.h"

namespace arbook {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

class Gyroscope {
public:
    bool enabled() const { return enabled_; }
    // Switching it off and on again restarts the sensor; the phone's own attitude (what the source
    // reports) is unchanged by that, so it reads the same once on again.
    void SetEnabled(bool on) { enabled_ = on; }
    // The device's attitude as it reports it; identity while switched off.
    Quat attitude() const { return enabled_ ? attitude_ : math::Identity(); }

    // What the device reports when the phone is held upright, its back camera looking along the engine's
    // rotation Euler(pitch, yaw, 0) (degrees; a positive pitch looks down). The device's frame has Z out of the
    // screen, so a phone lying flat on the table reports identity; a VR head turns the report back with
    // Euler(90, 0, 0) x attitude x Euler(0, 0, 180). Held upright facing ahead is Euler(-90, 0, 180).
    static Quat Upright(float pitch = 0, float yaw = 0) {
        return math::Euler(-90, 0, 0) * math::Euler(pitch, yaw, 0) * math::Euler(0, 0, 180);
    }

private:
    friend class Input;
    bool enabled_ = false;
    // Until something reports otherwise, the phone is held as a child holds it: upright, facing ahead, so a
    // scene started on its own looks at what its designer put in front rather than at the floor.
    Quat attitude_ = Upright();
};

class Input {
public:
    static int touchCount();
    // Touch at an index in 0..touchCount-1 (a default touch otherwise).
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static Vec3 mousePosition();
    // Buttons 0 (primary) to 2: held, pressed this frame, released this frame.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static Gyroscope& gyro();
    static inline bool simulateMouseWithTouches = true;

    // ---- feeding input ----
    static void SetTouch(int fingerId, const Vec2& position, TouchPhase phase);
    // Begins now, ends in the next frame.
    static void Tap(const Vec2& position, int fingerId = 0);
    static void SetPointer(const Vec2& position, std::optional<bool> buttonDown = std::nullopt, int button = 0);
    // The attitude the device reports.
    static void SetGyroAttitude(const Quat& q);

    // The end of a frame: phases move on (the frame's device step does).
    static void EndFrame();
    static void Reset();
};

}  // namespace arbook
