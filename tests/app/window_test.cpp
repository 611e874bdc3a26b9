// `arbook play` on a display opens an SDL2 window and draws into it with OpenGL ES; run on a virtual X server the
// test starts (support/x_server.h), skipped where there is none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/render/png_codec.h"
#include "support/engine_fixture.h"
#include "support/golden_image.h"
#include "support/run_arbook.h"
#include "support/x_server.h"

using namespace arbook::testing;

namespace {

// Under the leak checker, SDL's D-Bus connection (kept for the process by libdbus) is not ours to free.
std::string PlayCommand(const std::string& args) {
    const std::string suppressions = (std::filesystem::path(__FILE__).parent_path() / "lsan_sdl.supp").string();
    return "DISPLAY=" + XTestServer::Shared()->Display() + " LSAN_OPTIONS=suppressions='" + suppressions + "' '" +
           std::string(ARBOOK_BIN) + "' play --content '" + ARBOOK_CONTENT_DIR + "' " + args + " 2>&1";
}

// Runs `arbook play ARGS` on the test's virtual X server; the output, and the exit code in `status`.
std::string RunOnDisplay(const std::string& args, int& status) {
    FILE* p = popen(PlayCommand(args).c_str(), "r");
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

// `arbook play` running on the display while the test watches its log and moves the real mouse (XTest, through
// xdotool) as a person would.
class AppOnDisplay {
public:
    explicit AppOnDisplay(const std::string& args) : pipe_(popen(PlayCommand(args).c_str(), "r")) {
        if (pipe_) reader_ = std::thread([this] {
            // read(), not fread(): a line is seen as soon as the app writes it, not when a buffer fills.
            char buf[4096];
            ssize_t n = 0;
            while ((n = ::read(fileno(pipe_), buf, sizeof buf)) > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                out_.append(buf, static_cast<std::size_t>(n));
            }
            ended_ = true;
        });
    }
    ~AppOnDisplay() { Finish(); }

    std::string Output() {
        std::lock_guard<std::mutex> lock(mutex_);
        return out_;
    }
    bool Has(const std::string& text) { return Output().find(text) != std::string::npos; }
    // Waits for a log line (a hang guard: a healthy run is there in a few seconds; nothing measures the time).
    bool WaitFor(const std::string& text, double seconds = 120) {
        for (double waited = 0; waited < seconds && !ended_; waited += 0.05) {
            if (Has(text)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Has(text);
    }
    // Waits for `count` times `text` in the log after the first `marker`.
    bool WaitForAfter(const std::string& marker, const std::string& text, int count, double seconds = 120) {
        for (double waited = 0; waited < seconds && !ended_; waited += 0.05) {
            const std::string out = Output();
            std::size_t at = out.find(marker);
            int found = 0;
            while (at != std::string::npos && (at = out.find(text, at + 1)) != std::string::npos) ++found;
            if (found >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Presses and releases the left button at (x, y) of the window (pixels from its top-left) until the log
    // says `done`: a press before the scene has drawn its buttons finds nothing, as it would for a person.
    bool ClickUntil(int x, int y, const std::string& done) {
        for (int attempt = 0; attempt < 30 && !Has(done) && !ended_; ++attempt) {
            Xdotool("search --name '^arbook$' mousemove --window %1 " + std::to_string(x) + " " +
                    std::to_string(y) + " mousedown 1 sleep 0.1 mouseup 1");
            WaitFor(done, 1.0);
        }
        return Has(done);
    }
    static void Xdotool(const std::string& args) {
        const std::string cmd = "DISPLAY=" + XTestServer::Shared()->Display() + " xdotool " + args + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "xdotool %s failed\n", args.c_str());
    }
    int Finish() {
        if (!pipe_) return status_;
        if (reader_.joinable()) reader_.join();
        status_ = WEXITSTATUS(pclose(pipe_));
        pipe_ = nullptr;
        return status_;
    }

private:
    FILE* pipe_ = nullptr;
    std::thread reader_;
    std::mutex mutex_;
    std::string out_;
    std::atomic<bool> ended_{false};  // the app closed its output: it has ended
    int status_ = -1;
};

bool ReadPng(const std::filesystem::path& file, int& w, int& h, std::vector<arbook::Color32>& pixels) {
    std::ifstream f(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    std::string error;
    return arbook::png::Decode(bytes, 8192, w, h, pixels, error);
}

TEST(Window, OnADisplayTheRunDrawsIntoAWindow) {
    if (!XTestServer::Shared()) GTEST_SKIP() << XTestServer::SkipReason();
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
    if (!XTestServer::Shared()) GTEST_SKIP() << XTestServer::SkipReason();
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

// Share of the pixels in a screen rectangle (pixels from the bottom-left) that are the menus' button blue, and
// that are white (a label's glyphs).
struct RectLook {
    double blue = 0, white = 0;
};
RectLook LookAt(const Picture& p, int x0, int y0, int w, int h) {
    RectLook look;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const auto c = p.at(x, y);
            if (std::abs(c.r - 51) < 12 && std::abs(c.g - 153) < 12 && c.b > 240) look.blue += 1;
            if (c.r > 200 && c.g > 200 && c.b > 200) look.white += 1;
        }
    look.blue /= w * h;
    look.white /= w * h;
    return look;
}

// A person's road with the real mouse: the instruction video's Skip, the menu's Play, the mode panel's Full screen,
// and the AR scene loaded behind the loading panel; the pictures show the menu and then the mode panel with
// their labels, and the AR scene at the end.
TEST(Window, APersonClicksFromTheSplashThroughTheMenuIntoTheARScene) {
    if (!XTestServer::Shared()) GTEST_SKIP() << XTestServer::SkipReason();
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool to move the mouse";
    TempDir dir;
    const auto shots = dir.path() / "shots";
    AppOnDisplay app("--stamp --seconds 60 --shots '" + shots.string() + "' --shot-every 10 --data '" + dir.path().string() + "'");
    ASSERT_TRUE(app.WaitFor("[info] Window 1280 x 720 (SDL2)")) << app.Output();
    // The window is 1280 x 720; the points are the buttons' centres, from the window's top-left.
    ASSERT_TRUE(app.WaitFor("[info] Instruction video started")) << app.Output();
    EXPECT_TRUE(app.ClickUntil(1140, 640, "Clicked \"Canvas/Skip\"")) << app.Output();
    // Two pictures of the menu before Play is clicked.
    ASSERT_TRUE(app.WaitForAfter("[info] Menu scene started", "Shot \"frame_", 2)) << app.Output();
    ASSERT_TRUE(app.ClickUntil(360, 210, "Clicked \"Canvas/MainPanel/Play\"")) << app.Output();
    // Two pictures of the mode panel before it is answered.
    ASSERT_TRUE(app.WaitForAfter("Clicked \"Canvas/MainPanel/Play\"", "Shot \"frame_", 2)) << app.Output();
    ASSERT_TRUE(app.ClickUntil(640, 490, "Clicked \"Canvas/ModePanel/FullScreen\"")) << app.Output();
    ASSERT_TRUE(app.WaitFor("streaming/tracker/ARTest.json\" loaded")) << app.Output();
    // A few pictures of the AR scene (the camera's picture behind it) before the window closes.
    ASSERT_TRUE(app.WaitForAfter("streaming/tracker/ARTest.json\" loaded", "Shot \"frame_", 3)) << app.Output();
    // Ctrl+Q closes the window; the pictures are written as the run ends.
    AppOnDisplay::Xdotool("key ctrl+q");
    EXPECT_EQ(app.Finish(), 0) << app.Output();
    const std::string out = app.Output();
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;

    // The frames in order: one with the menu (Play blue with its white label), then one with the mode panel
    // over it (Full screen lit, Play dimmed under the panel).
    std::vector<std::filesystem::path> frames;
    for (const auto& e : std::filesystem::directory_iterator(shots))
        if (e.path().filename().string().rfind("frame_", 0) == 0) frames.push_back(e.path());
    std::sort(frames.begin(), frames.end());
    int menuAt = -1, modeAt = -1;
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        Picture p;
        std::string error;
        ASSERT_TRUE(ReadPng(frames[i], p, error)) << error;
        ASSERT_EQ(p.width, 1280);
        // Play's left part, which the mode panel's buttons do not cover.
        const RectLook play = LookAt(p, 110, 460, 280, 100), full = LookAt(p, 390, 180, 500, 100);
        if (menuAt < 0 && play.blue > 0.6 && play.white > 0.005) menuAt = i;
        if (menuAt >= 0 && modeAt < 0 && full.blue > 0.6 && full.white > 0.01 && play.blue < 0.05) modeAt = i;
    }
    EXPECT_GE(menuAt, 0) << "no picture shows the menu's Play button and its label";
    EXPECT_GT(modeAt, menuAt) << "no picture after the menu shows the mode panel's Full screen button";
    Picture last;
    std::string error;
    ASSERT_TRUE(ReadPng(shots / "window.png", last, error)) << error;
    int distinct = 0;
    for (const auto& c : last.pixels) distinct += c.g != last.pixels[0].g || c.b != last.pixels[0].b;
    EXPECT_GT(distinct, static_cast<int>(last.pixels.size() / 4)) << "the window's last picture is one flat colour";
}

}  // namespace
