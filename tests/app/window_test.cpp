// `arbook play` on a display opens an SDL2 window and draws into it with OpenGL ES; run under a virtual
// X server (xvfb-run), skipped where there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"

using namespace arbook::testing;

namespace {

TEST(Window, OnADisplayTheRunDrawsIntoAWindow) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run for a virtual display";
    TempDir dir;
    const std::string dump = (dir.path() / "dump.json").string();
    // The virtual display wraps the command, so the line is built here rather than by RunArbook.
    // Under the leak checker, SDL's D-Bus connection (kept for the process by libdbus) is not ours to free.
    const std::string suppressions = (std::filesystem::path(__FILE__).parent_path() / "lsan_sdl.supp").string();
    const std::string cmd = "LSAN_OPTIONS=suppressions='" + suppressions + "' xvfb-run -a -s '-screen 0 1280x800x24' '" +
                            std::string(ARBOOK_BIN) +
                            "' play --content '" + ARBOOK_CONTENT_DIR + "' --scene DrawItems --seconds 0.3 --dump '" +
                            dump + "' --data '" + dir.path().string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[4096];
    std::size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    if (out.find("no OpenGL ES") != std::string::npos) GTEST_SKIP() << "no OpenGL ES through EGL here";
    ASSERT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find("[info] Window 1280 x 720 (SDL2)"), std::string::npos) << out;
    EXPECT_NE(out.find("[info] Rendering with "), std::string::npos) << out;
    auto state = ReadJsonFile(dump);
    EXPECT_GE(state["frames"].get<int>(), 2);
}

}  // namespace
