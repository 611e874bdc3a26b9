// Each desktop platform set built from its options, running a scene for a few frames and torn down: headless,
// pictures (OpenGL ES offscreen) and a window on a virtual display (support/x_server.h). Under the sanitizers
// the teardown leaves nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "app/host.h"
#include "app/platform_set.h"
#include "platform/core/engine.h"
#include "platform/core/screen.h"
#include "platform/device/camera_devices.h"
#include "platform/render/gl/gl_context.h"
#include "platform/render/rendering.h"
#include "platform/tracker/tracker.h"
#include "support/app_fixture.h"
#include "support/x_server.h"

// SDL keeps its D-Bus session connection for the process; libdbus frees it only on a shutdown SDL does not call.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace arbook::testing {
namespace {

class PlatformSetTest : public AppTest {
protected:
    // Builds the set, runs the scene for `frames` frames on the set's window and returns the set still up.
    std::unique_ptr<app::PlatformSet> Run(const app::PlatformOptions& options, int frames = 5) {
        auto platform = app::BuildDesktopPlatform(options);
        if (!platform->Ok()) return platform;
        platform->Install();
        app::HostOptions ho;
        ho.mode = options.realTime ? app::HostMode::RealTime : app::HostMode::Headless;
        ho.frames = frames;
        app::Host host(ho, platform->Window());
        EXPECT_TRUE(Engine::Get().LoadSceneNow("DrawItems"));
        EXPECT_EQ(host.Run(), frames);
        return platform;
    }

    // After the teardown every subsystem is back on its stand-in.
    static void ExpectStandIns() {
        EXPECT_NE(Rendering::Test(), nullptr);
        EXPECT_EQ(Tracker::Instance().Backend().Name(), "scripted");
        EXPECT_NE(CameraDevices::Synthetic(), nullptr);
        // The renderer's display went with it: there is none left to end.
        EXPECT_FALSE(gl::Context::EndDisplay());
    }
};

TEST_F(PlatformSetTest, HeadlessRecordsAndDrawsNothing) {
    auto platform = Run({});
    ASSERT_TRUE(platform->Ok()) << platform->Error();
    EXPECT_EQ(platform->name, "headless");
    EXPECT_FALSE(platform->ReadsPixels());
    EXPECT_FALSE(platform->HasWindow());
    ASSERT_NE(Rendering::Test(), nullptr);
    EXPECT_EQ(Rendering::Test()->framesEnded, 5);
    platform->Shutdown();
    ExpectStandIns();
}

TEST_F(PlatformSetTest, PicturesDrawRealPixelsAndTheTeardownEndsTheDisplay) {
    app::PlatformOptions options;
    options.pictures = true;
    auto platform = Run(options);
    if (platform->FailedPart() == app::PlatformPart::Pictures)
        GTEST_SKIP() << "no OpenGL ES through EGL here: " << platform->Error();
    ASSERT_TRUE(platform->Ok()) << platform->Error();
    EXPECT_TRUE(platform->ReadsPixels());
    EXPECT_FALSE(platform->HasWindow());
    EXPECT_EQ(Rendering::Test(), nullptr);
    std::vector<Color32> pixels;
    ASSERT_TRUE(Rendering::Backend().ReadPixels(nullptr, {0, 0, Screen::width(), Screen::height()}, pixels));
    std::set<std::uint32_t> colours;
    for (const Color32& c : pixels) colours.insert(c.r | c.g << 8 | c.b << 16);
    EXPECT_GT(colours.size(), 2u) << "the scene drew nothing";
    platform->Shutdown();
    ExpectStandIns();
}

TEST_F(PlatformSetTest, AWindowOnADisplayShowsTheFrames) {
    XTestServer* x = XTestServer::Shared();
    if (!x) GTEST_SKIP() << XTestServer::SkipReason();
    const char* before = std::getenv("DISPLAY");
    const std::string previous = before ? before : "";
    setenv("DISPLAY", x->Display().c_str(), 1);
    app::PlatformOptions options;
    options.realTime = true;
    options.windowPicture = true;
    auto platform = Run(options, 3);
    if (previous.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", previous.c_str(), 1);
    ASSERT_TRUE(platform->Ok()) << platform->Error();
    EXPECT_EQ(platform->name, "desktop");
    EXPECT_TRUE(platform->HasWindow());
    EXPECT_TRUE(platform->ReadsPixels());
    EXPECT_EQ(platform->Window().width(), 1280);
    EXPECT_EQ(Screen::width(), 1280);
    std::vector<Color32> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(platform->Window().ShownFrame(shown, w, h));
    EXPECT_EQ(w * h, static_cast<int>(shown.size()));
    platform->Shutdown();
    ExpectStandIns();
}

}  // namespace
}  // namespace arbook::testing
