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

CommandResult Play(const TempDir& dir, const std::string& script, float seconds, const std::string& dump) {
    return PlayContentScript(dir.path().string(), "ARTest", script, seconds, dump);
}

TEST(ArScenario, PageFoundIntroDwellLostAndFoundAgain) {
    TempDir dir;
    std::string dump = (dir.path() / "state.json").string();
    auto r = Play(dir, "ar_spine.json", 7, dump);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.Count("[info] Trackable add: "), PagesOfTheScene());
    EXPECT_EQ(r.Count("[info] trackable = Page1\n"), 2);
    EXPECT_EQ(r.Count("[info] Clicked Item\n"), 1);
    // The intro ends in experiences switched on without the log line; the refind turns them on with it.
    EXPECT_EQ(r.Count("[info] Turning on Page1\n"), 1);
    EXPECT_LT(r.output.find("Clicked Item"), r.output.find("Turning on Page1"));
    auto state = ReadJsonFile(dump);
    const json* page = FindObject(state["active"]["objects"], "Page1");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Fields(*page, "TestPageExperience")["isOn"], true);
    EXPECT_EQ(Fields(*page, "TestPageExperience")["turnOnCount"], 2);  // intro end, then the refind
    const json* item = FindObject(page->at("children"), "Item");
    EXPECT_EQ(Fields(*item, "TestInteractiveItem")["clickCount"], 1);
    // The page was placed where the script showed it.
    EXPECT_NEAR((*page)["position"][2].get<double>(), 0.5, 1e-6);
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

}  // namespace
