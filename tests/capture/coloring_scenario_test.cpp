// The coloring pages through `arbook play`: a parent signs in, the synthetic camera films the house page
// colored in, the page is recognised and dwelled on, the house scales in wearing the capture and the step is
// recorded; then the rocket page the same way. The pictures of both, front and back, are written with --shots.
// Then the rocket page's capture worn by the parachute jump's canopies.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_fixture.h"
#include "support/golden_image.h"
#include "support/run_arbook.h"
#include "support/signed_in_parent.h"

using namespace arbook::testing;

namespace {

// A parent with one child in a data folder of the test's own; Play runs the app from the sign-in screen
// with the synthetic camera filming a camera script, writing the script's shots.
class ColoringScenario : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(parent.created); }
    CommandResult Play(const std::string& camera, const std::string& script, float seconds) {
        const std::string content = ARBOOK_CONTENT_DIR;
        return RunArbook({"play", "--content", content, "--data", parent.Data(), "--scene", "Login", "--headless", "--dt",
                          "0.02", "--seconds", std::to_string(seconds), "--camera",
                          "synthetic:" + content + "/camera/" + camera, "--script", content + "/scripts/" + script,
                          "--shots", shots, "--shot-every", "100000"});
    }
    std::filesystem::path Shot(const std::string& name) const { return std::filesystem::path(shots) / (name + ".png"); }
    void TearDown() override {
        if (const char* keep = std::getenv("ARBOOK_SCENARIO_SHOTS"))
            std::filesystem::copy(shots, keep,
                                  std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }

    SignedInParent parent;
    TempDir dir;
    const std::string shots = (dir.path() / "shots").string();
};

TEST_F(ColoringScenario, TheColoredPagesAreCapturedOntoTheirModelsAndTheStepsRecorded) {
    auto run = Play("coloring_pages.json", "page_coloring.json", 13);
    if (run.exitCode == 2 && run.Has("OpenGL ES")) GTEST_SKIP() << "no OpenGL ES through EGL here";
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Has("[info] trackable = ColoringHouse\n")) << run.output;
    EXPECT_TRUE(run.Has("[info] trackable = ColoringRocket\n")) << run.output;
    EXPECT_EQ(run.Count("[info] Experiment \"Coloring\": 1 of 2 steps, 50%\n"), 1) << run.output;
    EXPECT_EQ(run.Count("[info] Experiment \"Coloring\": 2 of 2 steps, 100%\n"), 1) << run.output;
    EXPECT_LT(run.output.find("Looking at the colored house"), run.output.find("\"Coloring\": 1 of 2"));
    EXPECT_LT(run.output.find("Looking at the colored rocket"), run.output.find("\"Coloring\": 2 of 2"));
    EXPECT_FALSE(run.Has("RegionCapture on")) << run.output;
    // Every page of the book has a picture the tracker can learn.
    EXPECT_FALSE(run.Has("the page cannot be recognised")) << run.output;
    // The models turn on the page: their backs, which the page does not show, wear the nearest drawn part's
    // colours through their lookups (house_back.png, rocket_turned.png).
    for (const char* shot : {"house_found", "house_model", "house_back", "rocket_turned", "rocket_model"})
        EXPECT_TRUE(std::filesystem::exists(Shot(shot))) << shot;
}

// The rocket page captured, then the parachute portal page found by the camera: the jump's canopies wear the
// same capture (the way back and the capture's release are the flight tests').
TEST_F(ColoringScenario, TheParachuteCanopiesWearTheLastCapture) {
    auto run = Play("coloring_parachute.json", "coloring_parachute.json", 23.1f);
    if (run.exitCode == 2 && run.Has("OpenGL ES")) GTEST_SKIP() << "no OpenGL ES through EGL here";
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.Has("[error]")) << run.output;
    const std::vector<std::string> lines{"[info] Experiment \"Coloring\": 1 of 2 steps, 50%\n",
                                         "[info] trackable = ParachutePortalPage\n", "[info] Into VR: \"Parachute\"\n",
                                         "[info] Parachute: the canopies open\n"};
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = run.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << run.output;
        at = found;
    }
    // The canopies, looked up at, show the drawing's red, blue and yellow: plain canopies are white on a
    // light blue sky.
    Picture canopies;
    std::string error;
    ASSERT_TRUE(ReadPng(Shot("canopies"), canopies, error)) << error;
    int red = 0, blue = 0, yellow = 0;
    for (const auto& p : canopies.pixels) {
        red += p.r > 150 && p.g < 80 && p.b < 80;
        blue += p.b > 150 && p.r < 60 && p.g < 140;
        yellow += p.r > 180 && p.g > 160 && p.b < 90;
    }
    EXPECT_GT(red, 500);
    EXPECT_GT(blue, 500);
    EXPECT_GT(yellow, 100);
    EXPECT_TRUE(std::filesystem::exists(Shot("rocket_colored")));
}

}  // namespace
