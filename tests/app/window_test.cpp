// `arbook play` on a display opens an SDL2 window and draws into it with OpenGL ES; run under a virtual
// X server (xvfb-run), skipped where there is none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <fstream>

#include "platform/render/png_codec.h"
#include "support/engine_fixture.h"
#include "support/run_arbook.h"

using namespace arbook::testing;

namespace {

// A display number of this process's own: `xvfb-run -a` picks the first free one, and two tests starting at
// once can pick the same.
std::string DisplayNumber() {
    static int next = 0;
    return "-n " + std::to_string(200 + (::getpid() % 400) * 8 + (next++ % 8));
}

std::string RunOnDisplayOnce(const std::string& args, int& status);

// Runs `arbook play ARGS` under a virtual X server; the output, and the exit code in `status`. A virtual
// server that is not up yet when the app looks for it (a busy machine) is tried again with another one.
std::string RunOnDisplay(const std::string& args, int& status) {
    std::string out;
    for (int attempt = 0; attempt < 3; ++attempt) {
        out = RunOnDisplayOnce(args, status);
        if (out.find("no display for a window") == std::string::npos) break;
    }
    return out;
}

std::string RunOnDisplayOnce(const std::string& args, int& status) {
    // Under the leak checker, SDL's D-Bus connection (kept for the process by libdbus) is not ours to free.
    const std::string suppressions = (std::filesystem::path(__FILE__).parent_path() / "lsan_sdl.supp").string();
    const std::string cmd = "LSAN_OPTIONS=suppressions='" + suppressions + "' xvfb-run " + DisplayNumber() +
                            " -s '-screen 0 1280x800x24' '" + std::string(ARBOOK_BIN) + "' play --content '" +
                            ARBOOK_CONTENT_DIR + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = WEXITSTATUS(pclose(p));
    return out;
}

bool ReadPng(const std::filesystem::path& file, int& w, int& h, std::vector<arbook::Color32>& pixels) {
    std::ifstream f(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    std::string error;
    return arbook::png::Decode(bytes, 8192, w, h, pixels, error);
}

TEST(Window, OnADisplayTheRunDrawsIntoAWindow) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run for a virtual display";
    TempDir dir;
    const std::string dump = (dir.path() / "dump.json").string();
    int status = 0;
    const std::string out =
        RunOnDisplay("--scene DrawItems --seconds 0.3 --dump '" + dump + "' --data '" + dir.path().string() + "'", status);
    if (out.find("no OpenGL ES") != std::string::npos) GTEST_SKIP() << "no OpenGL ES through EGL here";
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[info] Window 1280 x 720 (SDL2)"), std::string::npos) << out;
    EXPECT_NE(out.find("[info] Rendering with "), std::string::npos) << out;
    auto state = ReadJsonFile(dump);
    EXPECT_GE(state["frames"].get<int>(), 2);
}

// On the window a scripted tap at its centre presses the showcase's button; and what the window shows is
// the frame the renderer drew (the window's own pixels against the screen's last picture, on a scene with
// a picture worth comparing).
TEST(Window, AnswersAClickAndShowsTheRenderedFrame) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run for a virtual display";
    TempDir dir;
    const auto script = dir.path() / "click.json";
    std::ofstream(script) << R"({"format": 1, "actions": [{"at": 0.2, "do": "touch", "position": [640, 360], "phase": "tap"}]})";
    int status = 0;
    std::string out = RunOnDisplay("--scene Showcase --seconds 0.5 --script '" + script.string() + "' --data '" +
                                       dir.path().string() + "'",
                                   status);
    if (out.find("no OpenGL ES") != std::string::npos) GTEST_SKIP() << "no OpenGL ES through EGL here";
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[info] Window 1280 x 720 (SDL2)"), std::string::npos) << out;
    EXPECT_NE(out.find("[info] Button pressed"), std::string::npos) << out;

    out = RunOnDisplay("--scene DrawItems --seconds 0.5 --shots '" + (dir.path() / "shots").string() + "' --data '" +
                           dir.path().string() + "'",
                       status);
    ASSERT_EQ(status, 0) << out;
    int sw = 0, sh = 0, ww = 0, wh = 0;
    std::vector<arbook::Color32> screen, window;
    ASSERT_TRUE(ReadPng(dir.path() / "shots/last.png", sw, sh, screen)) << out;
    ASSERT_TRUE(ReadPng(dir.path() / "shots/window.png", ww, wh, window)) << out;
    ASSERT_EQ(sw, ww);
    ASSERT_EQ(sh, wh);
    double diff = 0;
    int distinct = 0;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        diff += std::abs(screen[i].r - window[i].r) + std::abs(screen[i].g - window[i].g) + std::abs(screen[i].b - window[i].b);
        if (screen[i].g != screen[0].g) ++distinct;
    }
    EXPECT_GT(distinct, static_cast<int>(screen.size() / 2)) << "a picture worth comparing";
    EXPECT_LT(diff / (3.0 * screen.size()), 1.0) << "the window shows another picture than the renderer drew";
}

}  // namespace
