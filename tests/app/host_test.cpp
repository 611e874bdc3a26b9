// The host's frame loop: fixed steps headless; wall-clock steps, capped and paced, in real time; the
// window's events pumped into the engine each frame.
#include <gtest/gtest.h>

#include "app/platform_set.h"
#include "app/desktop_controls.h"
#include "app/host.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/device/input.h"
#include "platform/render/rendering.h"
#include "platform/tracker/tracker.h"
#include "platform/tracker/tracker_camera.h"
#include "support/app_fixture.h"
#include "support/run_arbook.h"
#include "vr/xr_helper.h"

namespace arbook::testing {
namespace {

using app::Host;
using app::HostMode;
using app::HostOptions;

class HostTest : public AppTest {};

WindowEvent Event(WindowEventType type, Vec2 position = {0, 0}, int width = 0, int height = 0) {
    WindowEvent e;
    e.type = type;
    e.position = position;
    e.width = width;
    e.height = height;
    return e;
}

TEST_F(HostTest, HeadlessRunsFixedStepsAndPumpsTheWindowsEvents) {
    HostOptions o;
    o.dt = 0.05f;
    o.seconds = 1;
    auto window = std::make_unique<NullWindow>(800, 600);
    window->Push(Event(WindowEventType::Resized, {0, 0}, 800, 600));
    window->Push(Event(WindowEventType::PointerDown, {10, 20}));
    Host host(o, std::move(window));
    std::vector<float> seen;
    host.SetBeforeFrame([&](float t) {
        seen.push_back(t);
        if (seen.size() == 1) {
            EXPECT_TRUE(Input::GetMouseButton(0));
            EXPECT_EQ(Input::mousePosition().x, 10);
        }
    });
    EXPECT_EQ(host.Run(), 20);
    EXPECT_EQ(Time::frameCount, 20);
    EXPECT_NEAR(Time::time, 1.0f, 1e-4f);
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_FLOAT_EQ(seen[1], 0.05f);
}

// The mouse and keys on a desktop window: a drag turns the gyroscope, V steps the viewing mode, Escape is
// the back action; a click still reaches Input as a press.
TEST_F(HostTest, DesktopControlsStandInForThePhone) {
    HostOptions o;
    o.frames = 3;
    auto window = std::make_unique<NullWindow>(800, 600);
    NullWindow* w = window.get();
    w->Push(Event(WindowEventType::PointerDown, {100, 100}));
    w->Push(Event(WindowEventType::PointerMoved, {140, 100}));  // 40 px right: 10 degrees of yaw
    w->Push(Event(WindowEventType::PointerMoved, {140, 60}));   // 40 px down: 10 degrees looking down
    WindowEvent key = Event(WindowEventType::KeyDown);
    key.key = "V";
    w->Push(key);
    key.key = "Escape";
    w->Push(key);
    Host host(o, std::move(window));
    app::DesktopControls controls;
    host.SetEventFilter([&](const WindowEvent& e) { return controls.Handle(e); });
    XRHelper::SetViewingMode(ViewingMode::FullScreen);
    Input::gyro().SetEnabled(true);
    host.SetBeforeFrame([&](float) {
        if (Time::frameCount == 0) {
            EXPECT_TRUE(Input::GetMouseButton(0));
        }
    });
    host.Run();
    EXPECT_FLOAT_EQ(controls.yaw(), 10);
    EXPECT_FLOAT_EQ(controls.pitch(), 10);
    // The phone held upright and turned: the VR head's view (the device frame turned into the engine's)
    // looks 10 degrees right and 10 down.
    const Quat view = math::Euler(90, 0, 0) * Input::gyro().attitude() * math::Euler(0, 0, 180);
    EXPECT_NEAR(std::abs(glm::dot(view, math::Euler(Vec3(10, 10, 0)))), 1.0f, 1e-5f);
    EXPECT_EQ(XRHelper::CurrentViewingMode(), ViewingMode::Headset);
    EXPECT_TRUE(Log::Contains("Viewing mode: headset"));
    EXPECT_TRUE(Log::Contains("Back: nothing to go back from here"));
    // Round the modes and keep the pitch within bounds.
    app::DesktopControls::NextViewingMode();
    app::DesktopControls::NextViewingMode();
    EXPECT_EQ(XRHelper::CurrentViewingMode(), ViewingMode::FullScreen);
    controls.Handle(Event(WindowEventType::PointerMoved, {140, -2000}));
    EXPECT_FLOAT_EQ(controls.pitch(), app::DesktopControls::kMaxPitch);
}

TEST_F(HostTest, RealTimeStepsByTheClockCapsAStallPacesAndStopsOnQuit) {
    HostOptions o;
    o.mode = HostMode::RealTime;
    o.frames = 100;
    o.targetFps = 50;
    o.maxDt = 0.1f;
    auto window = std::make_unique<NullWindow>();
    NullWindow* w = window.get();
    Host host(o, std::move(window));
    double now = 1000;
    double slept = 0;
    host.SetClock([&] { return now; }, [&](double s) {
        if (s > 0) now += s, slept += s;
    });
    int frame = 0;
    host.SetBeforeFrame([&](float) {
        ++frame;
        now += 0.004;                      // the frame's work
        if (frame == 3) now += 2.0;        // a stall
        if (frame == 6) w->Push(Event(WindowEventType::Quit));
    });
    EXPECT_EQ(host.Run(), 6);
    EXPECT_TRUE(host.quitRequested());
    const auto& steps = host.steps();
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_FLOAT_EQ(steps[0], 0.02f);        // the first frame: one budget
    EXPECT_NEAR(steps[1], 0.02f, 1e-4f);      // paced: the sleep filled the 20 ms budget
    EXPECT_NEAR(steps[3], 0.1f, 1e-6f);       // after the stall: capped
    EXPECT_NEAR(steps[4], 0.02f, 1e-4f);
    EXPECT_EQ(w->presents(), 6);
    EXPECT_GT(slept, 0.0);
}

TEST_F(HostTest, APlatformsOwnLoopRunsTheFramesOneAtATime) {
    // A browser calls one frame per animation frame: the same frames as Run, then nothing more.
    HostOptions o;
    o.mode = HostMode::RealTime;
    o.frames = 3;
    o.targetFps = 0;  // the platform paces
    auto window = std::make_unique<NullWindow>();
    NullWindow* w = window.get();
    Host host(o, std::move(window));
    double now = 50;
    host.SetClock([&] { return now; }, [](double) { FAIL() << "an unpaced loop never sleeps"; });
    int calls = 0;
    while (host.Frame()) {
        now += 0.016;
        ASSERT_LT(++calls, 10);
    }
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(host.framesRun(), 3);
    EXPECT_EQ(w->presents(), 3);
    EXPECT_FALSE(host.Frame());
    EXPECT_EQ(w->presents(), 3);
    EXPECT_NEAR(host.steps()[2], 0.016f, 1e-4f);
}

TEST_F(HostTest, TheSetInstallsEveryBackendAtOnce) {
    // Real time without a window: the recording renderer, the stand-in cameras.
    app::PlatformOptions options;
    options.realTime = true;
    options.window = false;
    auto platform = app::BuildDesktopPlatform(options);
    app::PlatformSet& bundle = *platform;
    EXPECT_EQ(bundle.name, "desktop");
    bundle.Install();
    EXPECT_NE(Rendering::Test(), nullptr);
    EXPECT_EQ(Cameras::devices().size(), 2u);
    EXPECT_EQ(Tracker::Instance().Backend().Name(), "scripted");
    // The tracker reads the first device through the shared feed.
    ASSERT_TRUE(TrackerCamera::Instance().Start());
    EXPECT_EQ(TrackerCamera::Instance().FrameSource().width(), 640);
    EXPECT_FALSE(bundle.render);
    EXPECT_FALSE(bundle.cameras);
}

TEST(PlayRealTime, WithoutHeadlessTheWallClockDrivesTheFrames) {
    TempDir dir;
    std::string dump = (dir.path() / "dump.json").string();
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "DrawItems", "--seconds", "0.5", "--dump",
                        dump, "--data", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // No display here (none is set for the tests): no window, and the reason said.
    EXPECT_TRUE(r.Has("No display for a window: running in real time without a window")) << r.output;
    auto state = ReadJsonFile(dump);
    // Paced at 60 frames a second for half a second of game time; a busy machine takes fewer, longer steps.
    EXPECT_GE(state["frames"].get<int>(), 5);
    EXPECT_LE(state["frames"].get<int>(), 40);
    EXPECT_GE(state["time"].get<float>(), 0.49f);
}

}  // namespace
}  // namespace arbook::testing
