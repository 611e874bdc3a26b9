// The space worlds run from the content scenes through `arbook play`: each entered from the AR test scene
// through its portal page, run to its end or left with the VR back button, and back in the AR scene.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"
#include "support/scene_dump.h"
#include "support/signed_in_parent.h"

using namespace arbook::testing;
using nlohmann::json;

namespace {

struct PlayRun {
    CommandResult result;
    json state;
    std::string Scene() const { return state["active"]["scene"].get<std::string>(); }
    const json* Find(const std::string& name) const { return FindDumpedObject(state["active"]["objects"], name); }
};

PlayRun Play(const TempDir& dir, const std::string& script, float seconds) {
    const std::string dump = (dir.path() / ("state-" + std::to_string(seconds) + ".json")).string();
    PlayRun r{PlayContentScript(dir.path().string(), "ARTest", script, seconds, dump), {}};
    r.state = ReadJsonFile(dump);
    return r;
}

struct World {
    const char* page;    // the portal page of the AR test scene
    const char* scene;   // the VR scene it leads to
    const char* script;  // content/scripts
    float seconds;       // long enough to be back in the AR scene
    std::vector<const char*> lines;  // what the world says on the way, in order
    const char* progress = "";       // with a parent signed in: the step the trip records, as the log says it
    const char* stored = "";         // and as the child's stored experiment progress holds it
};

class Worlds : public ::testing::TestWithParam<World> {};

TEST_P(Worlds, FromTheArSceneThroughThePortalIntoTheWorldAndBack) {
    const World& w = GetParam();
    TempDir dir;
    PlayRun r = Play(dir, w.script, w.seconds);
    ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
    const std::string& out = r.result.output;
    std::vector<std::string> lines{std::string("[info] Into VR: \"") + w.scene + "\"\n"};
    for (const char* l : w.lines) lines.push_back(std::string("[info] ") + l + "\n");
    lines.push_back("[info] Back from VR: \"ARTest\"\n");
    lines.push_back(std::string("[info] Turning on ") + w.page + "\n");  // the page, again, without its intro
    std::size_t at = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(r.result.Count(line), 1) << line << out;
        const std::size_t found = out.find(line);
        EXPECT_TRUE(found != std::string::npos && found >= at) << "out of order: " << line << out;
        if (found != std::string::npos) at = found;
    }
    // The page's intro played once, before the trip.
    const std::string page = w.page;
    EXPECT_EQ(r.result.Count("[info] " + page.substr(0, page.find("PortalPage")) + " portal page intro\n"), 1);
    EXPECT_EQ(r.Scene(), "ARTest");
    EXPECT_EQ(r.result.Count("[error]"), 0) << out;
}

// The same trip with a parent signed in first: the portal stages the world's step and the world saves it
// when it counts as seen (the drive over, the landing, the lift-off, a while under the sky, a planet chosen).
TEST_P(Worlds, ASignedInChildsTripIsAStoredStep) {
    const World& w = GetParam();
    SignedInParent parent;
    ASSERT_TRUE(parent.created);
    // The content's sign-in, then the world's own script two seconds later, both included beside the trip.
    constexpr double kSignIn = 2;
    const std::string scripts = std::string(ARBOOK_CONTENT_DIR) + "/scripts/";
    for (const std::string name : {"sign_in.json", w.script})
        std::filesystem::copy_file(scripts + name, parent.Data() + "/" + name);
    const std::string path = parent.Data() + "/trip.json";
    WriteFile(path, R"({"format": 1, "actions": [{"at": 0, "do": "include", "script": "sign_in.json"},
                        {"at": )" + std::to_string(kSignIn) + R"(, "do": "include", "script": ")" + w.script + "\"}]}");
    auto run = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--data", parent.Data(), "--scene", "Login",
                          "--headless", "--dt", "0.02", "--seconds", std::to_string(w.seconds + kSignIn), "--script", path});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string progress = std::string("[info] ") + w.progress + "\n";
    EXPECT_EQ(run.Count(progress), 1) << run.output;
    EXPECT_LT(run.output.find("Into VR"), run.output.find(progress)) << run.output;
    EXPECT_LT(run.output.find(progress), run.output.find("Back from VR")) << run.output;
    EXPECT_NE(parent.StoredExperimentProgress().find(w.stored), std::string::npos) << parent.StoredExperimentProgress();
}

INSTANTIATE_TEST_SUITE_P(
    Space, Worlds,
    ::testing::Values(
        // Runs to its end: the drive ends and, with a negative timeAfterVO, the scene returns to the AR scene.
        World{"MarsPortalPage", "MarsRover", "space_mars.json", 34,
              {"Mars rover: the drive starts", "Mars rover: the drive is over"},
              "Experiment \"Mars\": 1 of 2 steps, 50%", R"(\"Mars\":{\"TotalExperiments\":50,\"ExperimentViewedList\":[\"1\"]})"},
        World{"MoonPortalPage", "MoonWalk", "space_moon.json", 18, {},
              "Experiment \"Moon\": 1 of 2 steps, 50%", R"(\"Moon\":{\"TotalExperiments\":50,\"ExperimentViewedList\":[\"1\"]})"},
        // Runs to its end: the timeline of the jump, then the way back.
        World{"ParachutePortalPage", "Parachute", "space_parachute.json", 26,
              {"Parachute: out of the plane", "Parachute: the canopies open", "Parachute: landed"},
              "Experiment \"Flight\": 1 of 3 steps, 33%", R"(\"Flight\":{\"TotalExperiments\":33,\"ExperimentViewedList\":[\"1\"]})"},
        World{"RocketPortalPage", "RocketLaunch", "space_rocket.json", 52,
              {"Rocket: lift-off", "Rocket: the future rocket builds up thrust", "Rocket: the future rocket takes off"},
              "Experiment \"Flight\": 1 of 3 steps, 33%", R"(\"Flight\":{\"TotalExperiments\":33,\"ExperimentViewedList\":[\"2\"]})"},
        World{"StarGazePortalPage", "StarGaze", "space_stargaze.json", 19, {},
              "Experiment \"Sky\": 1 of 2 steps, 50%", R"(\"Sky\":{\"TotalExperiments\":50,\"ExperimentViewedList\":[\"2\"]})"},
        World{"StarburstPortalPage", "Starburst", "space_starburst.json", 16, {},
              "Experiment \"SolarSystem\": 1 of 3 steps, 33%",
              R"(\"SolarSystem\":{\"TotalExperiments\":33,\"ExperimentViewedList\":[\"3\"]})"},
        World{"PlanetsPortalPage", "Planets", "space_planets.json", 17, {},
              "Experiment \"SolarSystem\": 1 of 3 steps, 33%",
              R"(\"SolarSystem\":{\"TotalExperiments\":33,\"ExperimentViewedList\":[\"2\"]})"}),
    [](const ::testing::TestParamInfo<World>& info) { return std::string(info.param.scene); });

TEST(WorldsInside, TheGazedConstellationIsNamedAndThePlanetPanelShowsTheChosenMoon) {
    TempDir dir;
    PlayRun sky = Play(dir, "space_stargaze.json", 14);
    ASSERT_EQ(sky.result.exitCode, 0) << sky.result.output;
    ASSERT_EQ(sky.Scene(), "StarGaze");
    auto alpha = [&](const char* constellation) {
        return Fields(*FindDumpedObject((*sky.Find(constellation))["children"], "Label"), "TextMesh")["color"][3].get<float>();
    };
    EXPECT_EQ(alpha("Orion"), 1);  // looked at straight ahead
    EXPECT_EQ(alpha("BigDipper"), 0);
    EXPECT_EQ(alpha("Cassiopeia"), 0);

    PlayRun planets = Play(dir, "space_planets.json", 13.5f);
    ASSERT_EQ(planets.result.exitCode, 0) << planets.result.output;
    ASSERT_EQ(planets.Scene(), "Planets");
    EXPECT_EQ(Fields(*planets.Find("Title"), "Text")["text"], "Europa");
    const std::string text = Fields(*planets.Find("InfoText"), "Text")["text"];
    EXPECT_EQ(text.rfind("Europa is covered in a shell of ice.\n\tUnder the ice", 0), 0u) << text;
    EXPECT_EQ(Fields(*planets.Find("MonoCamera"), "PlanetSwitch")["planetName"], "Europa");
}

TEST(WorldsInside, TheRoverDrivesOverTheStitchedGroundOfMars) {
    TempDir dir;
    PlayRun r = Play(dir, "space_mars.json", 20);
    ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
    ASSERT_EQ(r.Scene(), "MarsRover");
    const json& rover = Fields(*r.Find("Rover"), "MarsRoverVehicle");
    EXPECT_GT(rover["wheelRotationSpeed"].get<float>(), 0);  // moving
    const json& at = (*r.Find("Rover"))["position"];
    const json& target = (*r.Find("RoverTarget"))["position"];
    EXPECT_NEAR(at[0].get<float>(), target[0].get<float>(), 0.5f);  // close behind its target
    EXPECT_NEAR(at[2].get<float>(), target[2].get<float>(), 0.5f);
    EXPECT_EQ(Fields(*r.Find("GroundWest"), "Terrain")["rightNeighbor"], json({{"ref", "groundEast"}, {"component", "Terrain"}}));
}

}  // namespace
