// The coloring pages through `arbook play`: a parent signs in, the synthetic camera films the house page
// colored in, the page is recognised and dwelled on, the house scales in wearing the capture and the step is
// recorded; then the rocket page the same way. The pictures of both, front and back, are written with --shots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"

using namespace arbook::testing;

namespace {

TEST(ColoringScenario, TheColoredPagesAreCapturedOntoTheirModelsAndTheStepsRecorded) {
    TempDir dir;
    const std::string data = (dir.path() / "data").string(), shots = (dir.path() / "shots").string();
    std::filesystem::create_directories(std::filesystem::path(data) / "cloud");
    std::ofstream(std::filesystem::path(data) / "cloud" / "settings.json")
        << R"({"Store": {"TestOnlyFastPasswordHashing": true}})";
    auto admin = [&](std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"admin", "--data", data, "--content", ARBOOK_CONTENT_DIR});
        return RunArbook(args, input);
    };
    ASSERT_EQ(admin({"create-parent", "parent@example.com"}, "demo password 1\n").exitCode, 0);
    ASSERT_EQ(admin({"add-child", "parent@example.com", "Mia"}).exitCode, 0);
    const std::string content = ARBOOK_CONTENT_DIR;
    auto run = RunArbook({"play", "--content", content, "--data", data, "--scene", "Login", "--headless", "--dt", "0.02",
                          "--seconds", "13", "--camera", "synthetic:" + content + "/camera/coloring_pages.json",
                          "--script", content + "/scripts/page_coloring.json", "--shots", shots, "--shot-every",
                          "100000"});
    if (run.exitCode == 2 && run.Has("OpenGL ES")) GTEST_SKIP() << "no OpenGL ES through EGL here";
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Has("[info] trackable = ColoringHouse\n")) << run.output;
    EXPECT_TRUE(run.Has("[info] trackable = ColoringRocket\n")) << run.output;
    EXPECT_EQ(run.Count("[info] Experiment \"Coloring\": 1 of 2 steps, 50%\n"), 1) << run.output;
    EXPECT_EQ(run.Count("[info] Experiment \"Coloring\": 2 of 2 steps, 100%\n"), 1) << run.output;
    EXPECT_LT(run.output.find("Looking at the colored house"), run.output.find("\"Coloring\": 1 of 2"));
    EXPECT_LT(run.output.find("Looking at the colored rocket"), run.output.find("\"Coloring\": 2 of 2"));
    EXPECT_FALSE(run.Has("RegionCapture on")) << run.output;
    // The models turn on the page: their backs, which the page does not show, wear the nearest drawn part's
    // colours through their lookups (house_back.png, rocket_turned.png).
    for (const char* shot : {"house_found.png", "house_model.png", "house_back.png", "rocket_turned.png", "rocket_model.png"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(shots) / shot)) << shot;
    if (const char* keep = std::getenv("ARBOOK_SCENARIO_SHOTS"))
        std::filesystem::copy(shots, keep, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
