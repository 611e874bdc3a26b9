// The built command end to end: the start-up installer, the splash, the instruction video, the main menu and
// the AR scene loaded in the background; the space scene with its star; the space page group.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"

using namespace arbook::testing;

namespace {

// Runs the built command without a window for a fixed number of simulated seconds, then judges it
// by its exit code, its log and a JSON dump of the final scene. Each run gets its own temporary
// data folder, so the installer starts with nothing in place. This helper searches one level of a
// dumped object list by name and returns a pointer into that JSON, or null, and Count accepts the
// null. A nested object is reached by one search per level.
const nlohmann::json* Child(const nlohmann::json& objects, const std::string& name) {
    for (const auto& o : objects)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

// A missing object and one without children both count as 0, so a failed search shows up as a
// wrong number instead of a crash.
int Count(const nlohmann::json* o) { return o && o->contains("children") ? static_cast<int>((*o)["children"].size()) : 0; }

TEST(ShellScenario, SplashThenInstructionVideoThenMenuThenTheARSceneLoadedInTheBackground) {
    TempDir data;
    const std::string dump = (data.path() / "dump.json").string();
    // 11 s in steps of 0.05 s are 220 frames, which have to cover the installer, splash, video,
    // menu and background load in turn.
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--headless", "--seconds", "11", "--dt", "0.05",
                        "--data", data.path().string(), "--script",
                        std::string(ARBOOK_CONTENT_DIR) + "/scripts/menus.json", "--dump", dump});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(r.Has("[error]")) << r.output;
    EXPECT_FALSE(r.Has("[warning]")) << r.output;
    const char* order[] = {"[info] Application Persistent Data Path: ", "[info] Splash scene started",
                           "[info] Instruction video started", "[info] Menu scene started",
                           "streaming/tracker/ARTest.json\" loaded"};
    std::size_t at = 0;
    for (const char* line : order) {
        // Each search starts where the line before was found, so a line that is logged too early
        // counts as missing. That checks the order as well as the presence.
        const std::size_t found = r.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << r.output;
        at = found;
    }
    // The ordered search would accept a repeated line, so a menu started twice is caught here.
    EXPECT_EQ(r.Count("[info] Menu scene started"), 1);
    EXPECT_TRUE(std::filesystem::exists(data.path() / "Vuforia" / "Pages.dat"));
    EXPECT_TRUE(std::filesystem::exists(data.path() / "Vuforia" / "Pages.xml"));
    EXPECT_EQ(ReadJsonFile(dump)["active"]["scene"], "ARTest");
}

TEST(ShellScenario, TheSpaceSceneBuildsItsStarAndRunsItsShow) {
    TempDir data;
    const std::string dump = (data.path() / "dump.json").string();
    // Naming the scene starts the run there, without the installer and the menus before it.
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "Space", "--headless", "--seconds", "6",
                        "--dt", "0.05", "--data", data.path().string(), "--dump", dump});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(r.Has("[error]")) << r.output;
    EXPECT_TRUE(r.Has("[info] Space scene started"));
    EXPECT_TRUE(r.Has("[info] PlanetShadow Position is: (0.00, -2.50, 0.00)"));
    // Kept in a local for the rest of the test, because the pointers from Child lead into it.
    const auto state = ReadJsonFile(dump);
    const auto* sun = Child(state["active"]["objects"], "Sun");
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(Count(Child((*sun)["children"], "Corona")), 40);
    EXPECT_EQ(Count(Child((*sun)["children"], "Jets")), 7);
    EXPECT_EQ(Count(Child((*sun)["children"], "Accretion Disk")), 30);
    EXPECT_NE(Child((*sun)["children"], "Flare"), nullptr);
    EXPECT_NE(Child((*sun)["children"], "ParticleCorona"), nullptr);
    const auto* prominences = Child((*sun)["children"], "Prominence");
    ASSERT_NE(prominences, nullptr);
    // The streams are checked by name only. The default empty array lets the loop pass when there
    // are none at the moment of the dump.
    for (const auto& stream : (*prominences).value("children", nlohmann::json::array()))
        EXPECT_EQ(stream["name"].get<std::string>().rfind("Prominence stream ", 0), 0u);
    // The show: the launch tower has stretched up to its full height of 1.5.
    const auto* tower = Child(state["active"]["objects"], "LaunchTower");
    ASSERT_NE(tower, nullptr);
    // The dump shows the scale at the last simulated frame, so a small tolerance is left around
    // the full height.
    EXPECT_NEAR((*tower)["scale"][1].get<float>(), 1.5f, 0.06f);
}

TEST(ShellScenario, TheSpacePageGroupTurnsOnItsMainGroupAndKeepsItsIntroOnRefind) {
    TempDir data;
    // No dump is asked for: the script shows the page, and the log lines tell what was switched
    // on.
    auto r = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--scene", "SpaceAR", "--headless", "--seconds", "6",
                        "--dt", "0.05", "--data", data.path().string(), "--script",
                        std::string(ARBOOK_CONTENT_DIR) + "/scripts/space_page.json"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(r.Has("[error]")) << r.output;
    // The page is reported twice, once for the first find and once for the refind.
    EXPECT_EQ(r.Count("[info] trackable = SpacePage"), 2);
    EXPECT_GE(r.Count("[info] Turning on SunGroup"), 1);
    EXPECT_FALSE(r.Has("Turning on PlanetsA")) << "the other groups are switched off by the glue";
}

}  // namespace
