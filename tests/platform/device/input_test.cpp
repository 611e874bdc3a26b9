// Touches, the pointer and the gyroscope, fed by script actions as `arbook play --script` does.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/device/input.h"

using namespace arbook;
using namespace arbook::testing;
using json = nlohmann::json;

namespace {

using InputTest = DeviceTest;

TEST_F(InputTest, TouchPhasesMoveOnAtTheEndOfEachFrame) {
    std::string e;
    // Without a "finger" key the action means finger 0.
    ASSERT_TRUE(RunAction({{"do", "touch"}, {"position", {100, 200}}, {"phase", "began"}}, e)) << e;
    ASSERT_TRUE(RunAction({{"do", "touch"}, {"finger", 1}, {"position", {300, 200}}, {"phase", "began"}}, e)) << e;
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::mousePosition(), Vec3(100, 200, 0));  // finger 0 drives the pointer
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Began lasts for one frame. Finger 1 got no new action, so it becomes Stationary. The button
    // follows the same rule: "down" holds for the first frame only, while "held" stays true as
    // long as finger 0 is on the screen.
    Frames(1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    ASSERT_TRUE(RunAction({{"do", "touch"}, {"finger", 1}, {"position", {350, 180}}, {"phase", "moved"}}, e)) << e;
    // The delta is the new position minus the last one: 350 - 300 = 50 and 180 - 200 = -20. The
    // end of the frame sets it back to zero, so a resting finger does not seem to keep moving.
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vec2(50, -20));
    Frames(1);
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vec2(0, 0));

    ASSERT_TRUE(RunAction({{"do", "touch"}, {"position", {100, 200}}, {"phase", "ended"}}, e)) << e;
    // An ended touch stays in the list for the rest of its frame, so that game code can still see
    // the Ended phase and the button going up. The end of the frame then drops it.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    // GetTouch takes a place in the list, not a finger number. With finger 0 gone, finger 1 moves
    // up to place 0 and keeps its id.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
}

TEST_F(InputTest, ATapBeginsInOneFrameAndEndsInTheNext) {
    std::string e;
    // One tap action spans two frames without a second action: Began now, Ended after the next
    // frame, and gone after the one that follows.
    ASSERT_TRUE(RunAction({{"do", "touch"}, {"position", {5, 6}}, {"phase", "tap"}}, e)) << e;
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));

    ASSERT_TRUE(RunAction({{"do", "pointer"}, {"position", {40, 50}}, {"down", true}}, e)) << e;
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Leaving out "down" keeps the button as it was, so this is a drag with the button held.
    ASSERT_TRUE(RunAction({{"do", "pointer"}, {"position", {45, 50}}}, e)) << e;
    EXPECT_EQ(Input::mousePosition(), Vec3(45, 50, 0));
    EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(InputTest, GyroscopeAttitudeFromEulerOrQuaternion) {
    std::string e;
    ASSERT_TRUE(RunAction({{"do", "gyro"}, {"attitude", {0, 90, 0}}}, e)) << e;
    EXPECT_EQ(Input::gyro().attitude(), math::Identity());  // switched off: identity
    // The gyroscope starts switched off, and while it is off an attitude sent by a script cannot
    // be read. The same action is therefore sent again after switching it on.
    Input::gyro().SetEnabled(true);
    ASSERT_TRUE(RunAction({{"do", "gyro"}, {"attitude", {0, 90, 0}}}, e)) << e;
    EXPECT_LT(math::Angle(Input::gyro().attitude(), math::Euler(0, 90, 0)), 1e-3f);
    // The numbers are in x, y, z, w order. The length here is 2, so z is scaled from 2 to 1.
    ASSERT_TRUE(RunAction({{"do", "gyro"}, {"quaternion", {0, 0, 2, 0}}, {"enabled", true}}, e)) << e;
    EXPECT_NEAR(Input::gyro().attitude().z, 1.0f, 1e-6f);  // kept unit length
    // Off reads as identity; on again, the phone is where it was.
    ASSERT_TRUE(RunAction({{"do", "gyro"}, {"enabled", false}}, e)) << e;
    EXPECT_EQ(Input::gyro().attitude(), math::Identity());
    Input::gyro().SetEnabled(true);
    EXPECT_NEAR(Input::gyro().attitude().z, 1.0f, 1e-6f);
}

TEST_F(InputTest, BadActionsAreRefusedWhenTheScriptIsRead) {
    // Each entry breaks one rule. A position needs two numbers, the phase must be a known one, and
    // a finger cannot be negative. A gyro action needs something to set, but not both forms of
    // attitude, and a quaternion of zeros has no direction to normalise. Camera devices need a
    // name that no other has, a positive width and known keys only.
    const json bad[] = {
        {{"do", "touch"}, {"position", {1}}, {"phase", "began"}},
        {{"do", "touch"}, {"position", {1, 2}}, {"phase", "hover"}},
        {{"do", "touch"}, {"position", {1, 2}}, {"phase", "tap"}, {"finger", -1}},
        {{"do", "pointer"}, {"position", {1, 2}}, {"down", "yes"}},
        {{"do", "gyro"}},
        {{"do", "gyro"}, {"attitude", {0, 0, 0}}, {"quaternion", {0, 0, 0, 1}}},
        {{"do", "gyro"}, {"quaternion", {0, 0, 0, 0}}},
        {{"do", "camera_devices"}, {"devices", {{{"front", true}}}}},
        {{"do", "camera_devices"}, {"devices", {{{"name", "A"}, {"width", 0}}}}},
        {{"do", "camera_devices"}, {"devices", {{{"name", "A"}}, {{"name", "A"}}}}},
        {{"do", "camera_devices"}, {"devices", {{{"name", "A"}, {"colour", "red"}}}}},
    };
    for (const auto& a : bad) {
        std::string e;
        const auto* kind = ScriptActions::Find(a["do"].get<std::string>());
        // Stops the test here, since the next line calls through this pointer.
        ASSERT_TRUE(kind);
        // Only check is called, not run: a bad action has to be caught before it touches the input
        // state, and with a message the script's writer can read.
        EXPECT_FALSE(kind->check(a, e)) << a.dump();
        EXPECT_FALSE(e.empty()) << a.dump();
    }
}

}  // namespace
