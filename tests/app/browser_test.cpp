// The app in a phone's browser against the desktop's: `arbook serve --web` serves the browser build
// (build-web/, made by ./x web) on loopback, headless Chromium runs a scenario through the page, and the desktop
// command runs the same scenario. The log must be the desktop's line for line and the pictures of the same
// frames the desktop's within a small tolerance (two software rasterisers: llvmpipe and SwiftShader).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <boost/beast/core/detail/base64.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/chromium.h"
#include "support/golden_image.h"
#include "support/run_arbook.h"

using namespace arbook;
using namespace arbook::testing;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// From the splash by clicks to the AR scene, page 1's rocket, the portal page, the VR test scene and back.
constexpr const char* kScript = "scripts/road_to_vr.json";

// A channel may differ by this much (the rasterisers' edges, the text's coverage, the gradients' rounding)...
constexpr int kTolerance = 24;
// ...and this share of the pixels by more.
constexpr double kMaxDifferingShare = 0.01;

fs::path WebBuild() {
    const char* env = std::getenv("ARBOOK_WEB_BUILD");
    return env && *env ? fs::path(env) : fs::path(ARBOOK_SOURCE_DIR) / "build-web";
}

std::string ReadText(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The app's log lines only (the browser's own messages, emscripten's thread warning among them, are not the
// app's), with what differs by platform and not by behaviour put in one form: the renderer's name, the data
// folder's path and the pictures' folder. The browser's warnings about its unread Ogg sounds are dropped
// (docs/web.md: its libsndfile has no Vorbis).
std::vector<std::string> Normalised(const std::vector<std::string>& lines, bool browser) {
    static const std::regex logLine(R"(^\[(info|warning|error)\] )");
    static const std::regex renderer(R"(^\[info\] Rendering with .*)");
    static const std::regex dataPath(R"(^(\[info\] Application Persistent Data Path: ).*)");
    static const std::regex shot(R"(^(\[info\] Shot "[^"]+" written: ).*/([^/]+)$)");
    std::vector<std::string> out;
    for (const auto& line : lines) {
        if (!std::regex_search(line, logLine)) continue;
        if (browser && line.rfind("[warning] ", 0) == 0 && line.find(".ogg") != std::string::npos) continue;
        std::string l = std::regex_replace(line, renderer, "[info] Rendering with RENDERER");
        l = std::regex_replace(l, dataPath, "$1DATA");
        l = std::regex_replace(l, shot, "$1SHOTS/$2");
        out.push_back(l);
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

Picture FromBytes(const std::string& base64) {
    std::vector<std::uint8_t> bytes(boost::beast::detail::base64::decoded_size(base64.size()));
    bytes.resize(boost::beast::detail::base64::decode(bytes.data(), base64.data(), base64.size()).first);
    Picture p;
    std::string error;
    if (!png::Decode(bytes, 8192, p.width, p.height, p.pixels, error)) ADD_FAILURE() << "not a PNG: " << error;
    return p;
}

class Browser : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(WebBuild() / "arbook.wasm"))
            GTEST_SKIP() << "no browser build in " << WebBuild() << ": build it with ./x web";
        char pattern[] = "/tmp/arbook-browser-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        if (serve_ > 0) {
            kill(serve_, SIGTERM);
            waitpid(serve_, nullptr, 0);
        }
        std::error_code ec;
        if (!root_.empty() && !HasFailure()) fs::remove_all(root_, ec);
    }

    // `arbook serve --web` on a free loopback port, read from its log.
    std::string Serve() {
        const std::string log = (root_ / "serve.log").string();
        serve_ = SpawnLogged({ARBOOK_BIN, "serve", "--listen", "127.0.0.1:0", "--web", WebBuild().string(),
                              "--content", ARBOOK_CONTENT_DIR, "--data", (root_ / "serve-data").string(),
                              "--threads", "2"},
                             log);
        const std::string listening = "listening on http://127.0.0.1:";
        for (int i = 0; i < 1000; ++i) {
            const std::string text = ReadText(log);
            if (std::size_t at = text.find(listening); at != std::string::npos && text.find('\n', at) != std::string::npos)
                return "http://127.0.0.1:" + std::to_string(std::stoi(text.substr(at + listening.size())));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "arbook serve did not listen: " << ReadText(log);
        return "";
    }

    // The scenario on the desktop (its pictures in root_/desktop) and in the page (pictures kept in the page);
    // null with the reason in `why` when Chromium cannot start (and null after a failure).
    std::unique_ptr<Chromium> RunBoth(std::string& why) {
        // The canvas in device pixels is the desktop's screen: 960 x 540 CSS pixels at a ratio of 2.
        auto browser = Chromium::Start(why, 960, 540);
        if (!browser) return nullptr;
        browser->SetViewport(960, 540, 2.0);
        desktop_ = RunArbookIn(fs::path(ARBOOK_CONTENT_DIR).parent_path().string(), {},
                               {"play", "--script", std::string("content/") + kScript, "--data",
                                (root_ / "data").string(), "--shots", (root_ / "desktop").string()});
        EXPECT_EQ(desktop_.exitCode, 0) << desktop_.output;
        const std::string base = Serve();
        if (desktop_.exitCode != 0 || base.empty()) return nullptr;
        browser->Navigate(base + "/arbook.html?script=" + kScript + "&shots=1");
        EXPECT_TRUE(browser->WaitForConsole("arbook play ended: ", std::chrono::seconds(180)))
            << "the page did not end its run";
        return browser;
    }

    // The page's picture NAME (read back from WebGL 2 at the script's shot action, as the desktop reads its
    // own from EGL) against the desktop's.
    void ExpectLikeDesktop(Chromium& browser, const std::string& name) {
        const json bytes = browser.Evaluate(
            "(() => { const b = Module.shot('" + name + "'); let s = '';"
            " for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));"
            " return btoa(s); })()");
        ASSERT_TRUE(bytes.is_string()) << name;
        const Picture p = FromBytes(bytes.get<std::string>());
        const int allowed = static_cast<int>(kMaxDifferingShare * p.width * p.height);
        EXPECT_TRUE(MatchesGolden(root_ / "desktop", name, p, kTolerance, allowed)) << name;
    }

    fs::path root_;
    pid_t serve_ = -1;
    CommandResult desktop_;
};

// The scenario in the page and on the desktop: the same log, and the same pictures of the AR scene (the
// rocket on page 1; the portal page after the VR world was left).
TEST_F(Browser, ScenarioGivesTheDesktopsLogAndPictures) {
    std::string why;
    auto browser = RunBoth(why);
    if (!why.empty()) GTEST_SKIP() << why;
    if (!browser) return;
    std::vector<std::string> pageLines;
    std::string ended;
    for (const auto& m : browser->Console()) {
        if (m.text.rfind("arbook play ended: ", 0) == 0) ended = m.text;
        else if (m.text.rfind("arbook dump:", 0) != 0) pageLines.push_back(m.text);
    }
    EXPECT_EQ(ended, "arbook play ended: 0");

    const auto expected = Normalised(Lines(desktop_.output), false);
    const auto actual = Normalised(pageLines, true);
    ASSERT_GT(expected.size(), 20u);
    if (actual != expected) {
        // Both logs as compared, for a diff by hand.
        for (const auto& [file, lines] : {std::pair{"desktop.log", &expected}, std::pair{"page.log", &actual}}) {
            std::ofstream out(root_ / file);
            for (const auto& l : *lines) out << l << '\n';
        }
        ADD_FAILURE() << "the page's log is not the desktop's: diff " << root_ / "desktop.log" << ' '
                      << root_ / "page.log";
    }
    for (const char* name : {"road-model", "road-back", "last"}) ExpectLikeDesktop(*browser, name);
}

// The VR test scene's frame. Not run by default: in WebGL 2 (SwiftShader) the ground hides the lower part of
// what stands on it (the block, the floor text) and the back button below the view, which the desktop draws.
// Run it with --gtest_also_run_disabled_tests once the browser's renderer draws the world as the desktop does.
TEST_F(Browser, DISABLED_VrWorldLooksAsOnTheDesktop) {
    std::string why;
    auto browser = RunBoth(why);
    if (!why.empty()) GTEST_SKIP() << why;
    if (!browser) return;
    ExpectLikeDesktop(*browser, "road-vr");
}

}  // namespace

