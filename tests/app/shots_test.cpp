// `arbook play --shots` as a user runs it: pictures every N frames and at `shot` actions, of what the
// child sees (the page print over the camera image); a bad shot name refused before the run, a context that
// cannot start refused with its reason.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/engine_fixture.h"
#include "support/golden_image.h"
#include "support/run_arbook.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

TEST(Shots, PicturesComeEveryNFramesAndAtShotActions) {
    TempDir dir;
    const std::string script = (dir.path() / "s.json").string();
    WriteFile(script, R"({"format": 1, "actions": [
        {"at": 0.0, "do": "page", "target": "Page1", "position": [0, 0, 0.5]},
        {"at": 1.5, "do": "shot", "name": "page-one", "caption": "page 1 in view"}]})");
    const auto shots = dir.path() / "shots";
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "ARTest", "--headless", "--frames", "100",
                        "--dt", "0.02", "--script", script, "--shots", shots.string(), "--shot-every", "40", "--data",
                        dir.path().string()});
    if (r.exitCode == 2 && r.Has("no OpenGL ES")) GTEST_SKIP() << "no OpenGL ES through EGL here";
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* f : {"frame_000040.png", "frame_000080.png", "page-one.png", "last.png"})
        EXPECT_TRUE(std::filesystem::exists(shots / f)) << f;
    EXPECT_FALSE(std::filesystem::exists(shots / "frame_000020.png"));
    Picture p;
    std::string error;
    ASSERT_TRUE(ReadPng(shots / "page-one.png", p, error)) << error;
    EXPECT_EQ(p.width, 1920);
    // The page's night sky in the middle of the screen, the camera image at the edge, all opaque.
    const Color32 middle = p.at(p.width / 2 - 100, p.height / 2 + 150);
    EXPECT_LT(middle.r, 60);
    EXPECT_GT(middle.b, 90);
    EXPECT_NE(p.at(5, 5), middle);
    EXPECT_EQ(p.at(5, 5).a, 255);
}

TEST(Shots, AShotNameThatIsNoPlainFileNameIsRefusedBeforeTheRun) {
    TempDir dir;
    const std::string script = (dir.path() / "s.json").string();
    WriteFile(script, R"({"format": 1, "actions": [{"at": 0.1, "do": "shot", "name": "../outside"}]})");
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Demo", "--headless", "--frames", "3",
                        "--script", script, "--data", dir.path().string()});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(r.Has("is not a plain file name")) << r.output;
}

TEST(Shots, AContextThatCannotStartIsAClearErrorNotBlackPictures) {
    TempDir dir;
    // Mesa offering only OpenGL ES 2 stands for a driver without what the backend needs.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Demo", "--headless", "--frames", "3",
                        "--shots", (dir.path() / "shots").string(), "--data", dir.path().string()});
    unsetenv("MESA_GLES_VERSION_OVERRIDE");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(r.Has("--shots: no OpenGL ES 3.0 context: ")) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "shots" / "last.png"));
}

}  // namespace
