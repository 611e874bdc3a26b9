// Each world end to end through `arbook play`: a parent signs in and picks the child, the child finds the
// world's portal page in the AR test scene, goes through the portal, runs the world to its end or leaves it
// with the back button, and arrives back at the same page, whose intro does not play again; the portal's
// step is in the store, saved once.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"
#include "support/scene_dump.h"

using namespace arbook::testing;
using nlohmann::json;

namespace {

struct WorldCase {
    const char* script;
    const char* page;
    const char* scene;
    float seconds;
    const char* experiment;  // the portal's step: experiment and stored progress line
    const char* progress;
    std::vector<const char*> inOrder;  // log lines that must come in this order
    std::vector<const char*> shownOnThePage = {};  // objects of the page active at the end
};

class WorldScenario : public ::testing::TestWithParam<WorldCase> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_.path() / "cloud");
        WriteFile(Data() + "/cloud/settings.json", R"({"Store": {"TestOnlyFastPasswordHashing": true}})");
        ASSERT_EQ(Admin({"create-parent", "parent@example.com"}, "demo password 1\n").exitCode, 0);
        ASSERT_EQ(Admin({"add-child", "parent@example.com", "Mia"}).exitCode, 0);
    }
    CommandResult Admin(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"admin", "--data", Data(), "--content", ARBOOK_CONTENT_DIR});
        return RunArbook(args, input);
    }
    std::string Data() const { return dir_.path().string(); }
    TempDir dir_;
};

TEST_P(WorldScenario, IntoTheWorldThroughItsPortalAndBackToTheSamePageWithTheStepSavedOnce) {
    const WorldCase& c = GetParam();
    const std::string dump = Data() + "/state.json";
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--data", Data(), "--scene", "Login", "--headless",
                        "--dt", "0.02", "--seconds", std::to_string(c.seconds), "--script",
                        std::string(ARBOOK_CONTENT_DIR) + "/scripts/" + c.script, "--dump", dump});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string& out = r.output;
    EXPECT_EQ(r.Count("[error]"), 0) << out;
    EXPECT_EQ(r.Count("[info] Into VR: \"" + std::string(c.scene) + "\"\n"), 1) << out;
    EXPECT_EQ(r.Count("[info] Back from VR: \"ARTest\"\n"), 1) << out;
    EXPECT_EQ(r.Count("[info] trackable = " + std::string(c.page) + "\n"), 2);
    EXPECT_EQ(r.Count("[info] Turning on " + std::string(c.page) + "\n"), 1) << "back on the page: no intro, at once";
    EXPECT_EQ(r.Count("[info] Saving the step progress\n"), 1) << out;
    EXPECT_EQ(r.Count("[info] Experiment \"" + std::string(c.experiment) + "\": 1 of "), 1) << out;
    std::size_t at = 0;
    for (const char* line : c.inOrder) {
        const std::size_t next = out.find(line, at);
        EXPECT_NE(next, std::string::npos) << "\"" << line << "\" after the line before it\n" << out;
        if (next != std::string::npos) at = next;
    }

    json state = ReadJsonFile(dump);
    ASSERT_FALSE(state.is_discarded());
    EXPECT_EQ(state["active"]["scene"], "ARTest");
    const json* page = FindObject(state["active"]["objects"], c.page);
    ASSERT_NE(page, nullptr);
    const json* portal = FindObject((*page)["children"], "Portal");
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ((*portal)["active"], true) << "the portal is offered again";
    for (const char* name : c.shownOnThePage) {
        const json* o = FindObject((*page)["children"], name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_EQ((*o)["active"], true) << name;
    }

    auto progress = Admin({"list-progress", "parent@example.com"});
    EXPECT_TRUE(progress.Has(c.progress)) << progress.output;
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, WorldScenario,
    ::testing::Values(
        // Left with the back button once the elephant has been shown.
        WorldCase{"world_safari.json", "SafariPortalPage", "SafariVR", 23, "Safari",
                  R"(\"Safari\":{\"TotalExperiments\":33,\"ExperimentViewedList\":[\"1\"]})",
                  {"Safari portal page intro", "Into VR: \"SafariVR\"", "Safari world started",
                   "looks straight ahead at the elephant", "Saving the step progress", "looks down at the back button",
                   "Back from VR", "Turning on SafariPortalPage"}},
        // Its timeline seen to the end, the cave starts over, and the child leaves with the back button.
        WorldCase{"world_cave.json", "CavePortalPage", "CaveVR", 31, "Cave",
                  R"(\"Cave\":{\"TotalExperiments\":50,\"ExperimentViewedList\":[\"1\"]})",
                  {"Cave portal page intro", "Into VR: \"CaveVR\"", "Cave world started", "Cave: water drips",
                   "Saving the step progress", "Cave world started", "looks down at the back button", "Back from VR",
                   "Turning on CavePortalPage"}},
        // Run to its end: the Earth leads back by itself.
        WorldCase{"world_earth.json", "GlobePage", "EarthVR", 26, "Earth",
                  R"(\"Earth\":{\"TotalExperiments\":50,\"ExperimentViewedList\":[\"2\"]})",
                  {"Globe page intro", "Into VR: \"EarthVR\"", "Earth world started", "Earth: our planet from space",
                   "Saving the step progress", "Back from VR", "Turning on GlobePage"},
                  // Found again, the page pops its nature and animals once more.
                  {"Tree", "Mountain", "Lake", "Penguin", "Whale", "Bear"}}),
    [](const ::testing::TestParamInfo<WorldCase>& info) { return std::string(info.param.experiment); });

}  // namespace
