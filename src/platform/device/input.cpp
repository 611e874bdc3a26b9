/*
 * Holds the touches, pointer, buttons and gyroscope in one static State. The feeding calls change
 * it at once and the getters read it. Press and release flags gather until EndFrame clears them,
 * so a press and a release within one frame both show. EndFrame must run once per frame, after the
 * frame's code has read the input, for phases and taps to move on.
 */
#include "platform/device/input.h"

#include <algorithm>

namespace arbook {

namespace {
struct TouchState {
    Touch touch;
    bool endNext = false;  // a tap: ends at the end of this frame
};
struct State {
    std::vector<TouchState> touches;
    // A copy of `touches` without the tap mark, so that touches() can return a plain list. Rebuild
    // must follow each change to `touches`, or readers see old values.
    std::vector<Touch> view;  // touches as read
    Vec2 mouse{0, 0};
    bool held[3] = {false, false, false};
    bool down[3] = {false, false, false};
    bool up[3] = {false, false, false};
    Gyroscope gyro;
};
State& S() {
    static State s;
    return s;
}
void Rebuild() {
    S().view.clear();
    for (const auto& t : S().touches) S().view.push_back(t.touch);
}
// The down and up flags are set only when the held state changes, so pressing a held button again
// is not a new press.
void Button(int b, bool pressed) {
    if (b < 0 || b > 2) return;
    auto& s = S();
    if (pressed && !s.held[b]) s.down[b] = true;
    if (!pressed && s.held[b]) s.up[b] = true;
    s.held[b] = pressed;
}
void MouseFromTouch(const Touch& t) {
    if (!Input::simulateMouseWithTouches || t.fingerId != 0) return;
    S().mouse = t.position;
    Button(0, t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled);
}
}  // namespace

int Input::touchCount() { return static_cast<int>(S().view.size()); }

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) return {};
    return S().view[static_cast<std::size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return S().view; }

Vec3 Input::mousePosition() { return {S().mouse.x, S().mouse.y, 0}; }
bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().held[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().down[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().up[b]; }

Gyroscope& Input::gyro() { return S().gyro; }

void Input::SetTouch(int fingerId, const Vec2& position, TouchPhase phase) {
    auto& list = S().touches;
    auto it = std::find_if(list.begin(), list.end(), [&](const TouchState& t) { return t.touch.fingerId == fingerId; });
    if (it == list.end()) {
        TouchState t;
        t.touch.fingerId = fingerId;
        t.touch.position = position;
        t.touch.phase = phase;
        list.push_back(t);
        it = list.end() - 1;
    } else {
        // Adds up, so several moves in one frame count together: from x 0 to 3 and then to 5 gives
        // 3 + 2 = 5.
        it->touch.deltaPosition += position - it->touch.position;
        it->touch.position = position;
        it->touch.phase = phase;
        // A new report for this finger takes over from a tap still waiting to end.
        it->endNext = false;
    }
    MouseFromTouch(it->touch);
    Rebuild();
}

void Input::Tap(const Vec2& position, int fingerId) {
    SetTouch(fingerId, position, TouchPhase::Began);
    for (auto& t : S().touches)
        if (t.touch.fingerId == fingerId) t.endNext = true;
}

void Input::SetPointer(const Vec2& position, std::optional<bool> buttonDown, int button) {
    S().mouse = position;
    if (buttonDown) Button(button, *buttonDown);
}

void Input::SetGyroAttitude(const Quat& q) { S().gyro.attitude_ = math::Normalize(q); }

void Input::EndFrame() {
    auto& s = S();
    // Must come before the loop below: a tap that the loop turns to Ended has to stay for one more
    // frame to be seen.
    std::erase_if(s.touches, [](const TouchState& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    // Cleared before the loop, because a tap ending there sets the release flag of button 0 for
    // the next frame.
    for (int b = 0; b < 3; ++b) s.down[b] = s.up[b] = false;
    for (auto& t : s.touches) {
        t.touch.deltaPosition = {0, 0};
        if (t.endNext) {  // a tap's release shows in the next frame
            t.touch.phase = TouchPhase::Ended;
            t.endNext = false;
            MouseFromTouch(t.touch);
        } else if (t.touch.phase == TouchPhase::Began || t.touch.phase == TouchPhase::Moved) {
            t.touch.phase = TouchPhase::Stationary;
        }
    }
    Rebuild();
}

void Input::Reset() {
    // Also switches the gyroscope off and puts its attitude back to the identity.
    S() = State{};
    simulateMouseWithTouches = true;
}

}  // namespace arbook
