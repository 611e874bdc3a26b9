// The AR test scene run from its content file through `arbook play`, as a user would.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"
#include "support/scene_dump.h"

using namespace arbook::testing;
using nlohmann::json;

namespace {

// The pages of the AR test scene: its target handlers.
int PagesOfTheScene() {
    int n = 0;
    std::function<void(const json&)> walk = [&](const json& objects) {
        for (const auto& o : objects) {
            for (const auto& c : o.value("components", json::array())) n += c["type"] == "ImageTargetHandler";
            walk(o.value("children", json::array()));
        }
    };
    walk(ReadJsonFile(std::string(ARBOOK_CONTENT_DIR) + "/scenes/ARTest.json")["objects"]);
    return n;
}

// `camera`: a camera script of content/camera/ filming the pages, which the tracker then recognises in its
// frames; empty: the play script puts pages in view.
CommandResult Play(const TempDir& dir, const std::string& script, float seconds, const std::string& dump,
                   const std::string& camera = "") {
    const std::filesystem::path content = ARBOOK_CONTENT_DIR;
    std::vector<std::string> args{"play", "--content", ARBOOK_CONTENT_DIR, "--data", dir.path().string(), "--scene",
                                  "ARTest", "--headless", "--dt", "0.02", "--seconds", std::to_string(seconds),
                                  "--script", (content / "scripts" / script).string(), "--dump", dump};
    if (!camera.empty()) args.insert(args.end(), {"--camera", "synthetic:" + (content / "camera" / camera).string()});
    return RunArbook(args);
}

// Page1 found, its intro, a dwell click, lost and found again: the same run whether a play script puts the
// page in view (placed exactly) or a camera films it (placed within `tolerance` metres).
void ExpectSpineRun(const CommandResult& r, const std::string& dump, double tolerance) {
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.Count("[info] Trackable add: "), PagesOfTheScene());
    EXPECT_EQ(r.Count("[info] trackable = Page1\n"), 2) << r.output;
    EXPECT_EQ(r.Count("[info] trackable = "), 2) << r.output;  // no other page, ever
    EXPECT_EQ(r.Count("[info] Clicked Item\n"), 1);
    // The intro ends in experiences switched on without the log line; the refind turns them on with it.
    EXPECT_EQ(r.Count("[info] Turning on Page1\n"), 1);
    EXPECT_LT(r.output.find("Clicked Item"), r.output.find("Turning on Page1"));
    auto state = ReadJsonFile(dump);
    const json* page = FindObject(state["active"]["objects"], "Page1");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Fields(*page, "CountingPageExperience")["isOn"], true);
    EXPECT_EQ(Fields(*page, "CountingPageExperience")["turnOnCount"], 2);  // intro end, then the refind
    const json* item = FindObject(page->at("children"), "Item");
    EXPECT_EQ(Fields(*item, "CountingInteractiveItem")["clickCount"], 1);
    // The page was placed where it was shown: half a metre in front.
    EXPECT_NEAR((*page)["position"][0].get<double>(), 0.0, tolerance);
    EXPECT_NEAR((*page)["position"][2].get<double>(), 0.5, tolerance);
}

TEST(ArScenario, PageFoundIntroDwellLostAndFoundAgain) {
    TempDir dir;
    std::string dump = (dir.path() / "state.json").string();
    ExpectSpineRun(Play(dir, "ar_spine.json", 7, dump), dump, 1e-6);
}

TEST(ArScenario, SkipOptionPageChoiceSkipAndBackToTheMenu) {
    TempDir dir;
    std::string early = (dir.path() / "early.json").string();
    auto first = Play(dir, "ar_overlay.json", 0.65f, early);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    auto state = ReadJsonFile(early);
    const json* page = FindObject(state["active"]["objects"], "Page2");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(FindObject(page->at("children"), "PlayButton")->at("active"), true);
    EXPECT_EQ(FindObject(page->at("children"), "SkipButton")->at("active"), true);
    EXPECT_EQ(FindObject(page->at("children"), "Content")->at("active"), false);

    std::string end = (dir.path() / "end.json").string();
    auto r = Play(dir, "ar_overlay.json", 6, end);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.Count("[info] Turning on Page2\n"), 1);  // the dwell on "skip"
    EXPECT_EQ(r.Count("[info] Clicked Item\n"), 1);      // the page's item clicked by the skip
    EXPECT_EQ(r.Count("[info] Menu scene started\n"), 1);
    EXPECT_LT(r.output.find("Turning on Page2"), r.output.find("Menu scene started"));
    EXPECT_EQ(ReadJsonFile(end)["active"]["scene"], "Menu");
}

// The same runs with no page put in view by a script: found by recognition alone.
TEST(ArScenario, RecognisedPageRunsIntroDwellLostAndFoundAgain) {
    TempDir dir;
    std::string dump = (dir.path() / "state.json").string();
    ExpectSpineRun(Play(dir, "ar_spine_camera.json", 7, dump, "ar_spine.json"), dump, 0.01);
}

TEST(ArScenario, RecognisedPageOffersTheChoiceSkipsAndGoesBackToTheMenu) {
    TempDir dir;
    std::string end = (dir.path() / "end.json").string();
    auto r = Play(dir, "ar_overlay_camera.json", 6, end, "ar_overlay.json");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.Count("[info] trackable = Page2\n"), 1) << r.output;
    EXPECT_EQ(r.Count("[info] Turning on Page2\n"), 1);
    EXPECT_EQ(r.Count("[info] Clicked Item\n"), 1);
    EXPECT_EQ(r.Count("[info] Menu scene started\n"), 1);
    EXPECT_LT(r.output.find("Turning on Page2"), r.output.find("Menu scene started"));
    EXPECT_EQ(ReadJsonFile(end)["active"]["scene"], "Menu");
}

}  // namespace
