// The AR test scene's pages of models, video screens, audio markers and buttons, run through `arbook play`
// with the pointer's dwell, as a child would use them; and the steps they record for a signed-in parent.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ar_scenario.h"

using namespace arbook::testing;
using nlohmann::json;

namespace {

using PageItemsScenario = ArSceneScenario;

// The planet (spinning) is clicked at about 2 s, the rocket at about 4 s while the planet is out, the moon
// at about 8 s; the page goes at 9 s during the moon's narration.
TEST_F(PageItemsScenario, ModelPageOneModelAtATimeSpinningAndGoneWithThePage) {
    auto planetOut = StateAfter("page_models.json", 2.4f);
    EXPECT_EQ(Field(planetOut, "modelPlanet", "InteractiveModel", "modelPlaying"), true);
    EXPECT_TRUE(Active(planetOut, "modelPlanetModel"));
    EXPECT_GT(Obj(planetOut, "modelPlanetModel")["rotation"][1].get<double>(), 1.0) << "the planet spins";
    for (const char* marker : {"modelPlanetMarker", "modelRocketMarker", "modelMoonMarker"})
        EXPECT_FALSE(Active(planetOut, marker)) << marker;

    auto rocketOut = StateAfter("page_models.json", 4.5f);
    EXPECT_EQ(Field(rocketOut, "modelPlanet", "InteractiveModel", "modelPlaying"), false);
    EXPECT_FALSE(Active(rocketOut, "modelPlanetModel"));
    EXPECT_EQ(Field(rocketOut, "modelRocket", "InteractiveModel", "modelPlaying"), true);
    EXPECT_TRUE(Active(rocketOut, "modelRocketModel"));
    EXPECT_EQ(Obj(rocketOut, "modelRocketModel")["rotation"], json::array({0.0, 0.0, 0.0})) << "the rocket does not spin";

    auto lost = StateAfter("page_models.json", 9.5f);
    for (const char* item : {"modelPlanet", "modelRocket", "modelMoon"}) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(Active(lost, item));
        EXPECT_FALSE(Active(lost, std::string(item) + "Model"));
        EXPECT_TRUE(Active(lost, std::string(item) + "Marker"));
        EXPECT_EQ(Field(lost, item, "InteractiveModel", "modelPlaying"), false);
    }
}

// The clip is clicked at about 2 s and plays its 2 s; the timeline screen at about 5.5 s; the page goes at 7 s.
// The page also carries a VR portal, whose marker hides while a screen plays.
TEST_F(PageItemsScenario, VideoPageClipThenTimelineEachAloneOnItsScreen) {
    auto clipPlays = StateAfter("page_videos.json", 3.0f);
    const json& clip = Obj(clipPlays, "videoClip");
    EXPECT_EQ(Fields(clip, "InteractiveVideo")["videoPlaying"], true);
    EXPECT_EQ(ComponentOf(clip, "MeshRenderer")["enabled"], true);
    EXPECT_EQ(Fields(clip, "MeshRenderer")["materials"][0]["asset"], "materials/VideoScreen");
    EXPECT_EQ(ComponentOf(Obj(clipPlays, "videoTimeline"), "MeshRenderer")["enabled"], false);
    EXPECT_FALSE(Active(clipPlays, "videoClipMarker"));
    EXPECT_FALSE(Active(clipPlays, "videoTimelineMarker"));
    EXPECT_TRUE(Active(clipPlays, "videoPortal"));
    EXPECT_FALSE(Active(clipPlays, "videoPortalOutline")) << "the page's portal hides its marker too";

    auto between = StateAfter("page_videos.json", 4.3f);  // the clip has ended, the pointer still on it
    for (const char* marker : {"videoClipMarker", "videoTimelineMarker", "videoPortalOutline"})
        EXPECT_TRUE(Active(between, marker)) << marker;
    EXPECT_EQ(Field(between, "videoClip", "InteractiveVideo", "videoPlaying"), false);

    auto timelinePlays = StateAfter("page_videos.json", 6.5f);
    const json& clipAfter = Obj(timelinePlays, "videoClip");
    EXPECT_EQ(Fields(clipAfter, "InteractiveVideo")["videoPlaying"], false);
    EXPECT_EQ(ComponentOf(clipAfter, "MeshRenderer")["enabled"], false);
    EXPECT_EQ(Fields(clipAfter, "MeshRenderer")["materials"][0]["asset"], "materials/SeeThru");
    const json& screen = Obj(timelinePlays, "videoTimeline");
    EXPECT_EQ(Fields(screen, "InteractiveVideo")["videoPlaying"], true);
    EXPECT_EQ(ComponentOf(screen, "MeshRenderer")["enabled"], true);
    EXPECT_EQ(Fields(screen, "MeshRenderer")["materials"][0]["asset"], "materials/SeeThru") << "a timeline keeps its material";

    auto lost = StateAfter("page_videos.json", 7.5f);
    for (const char* id : {"videoClip", "videoTimeline"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Active(lost, id));
        EXPECT_TRUE(Active(lost, std::string(id) + "Marker"));
        EXPECT_EQ(ComponentOf(Obj(lost, id), "MeshRenderer")["enabled"], false);
    }
}

// The bell is clicked at about 2 s; the red button at about 3.6 s, while the bell rings; the blue one at about 6 s.
TEST_F(PageItemsScenario, AudioPageBellThenLatchedButtons) {
    auto rings = StateAfter("page_audio.json", 3.0f);
    EXPECT_EQ(Field(rings, "audioBell", "InteractiveAudio", "audioPlaying"), true);
    EXPECT_FALSE(Active(rings, "audioDrumMarker"));
    EXPECT_FALSE(Active(rings, "audioBellMarker"));

    auto pressed = StateAfter("page_audio.json", 4.0f);
    EXPECT_EQ(Field(pressed, "audioBell", "InteractiveAudio", "audioPlaying"), false) << "the press reset the bell";
    EXPECT_TRUE(Active(pressed, "audioBellMarker"));
    EXPECT_EQ(Field(pressed, "buttonRed", "InteractiveButton", "buttonPlaying"), true);

    auto other = StateAfter("page_audio.json", 7.0f);
    EXPECT_EQ(Field(other, "buttonRed", "InteractiveButton", "buttonPlaying"), false);
    EXPECT_EQ(Field(other, "buttonBlue", "InteractiveButton", "buttonPlaying"), true);

    auto lost = StateAfter("page_audio.json", 8.0f);
    EXPECT_EQ(Field(lost, "buttonBlue", "InteractiveButton", "buttonPlaying"), false);
    for (const char* id : {"audioDrum", "audioBell", "buttonRed", "buttonBlue"}) EXPECT_FALSE(Active(lost, id)) << id;
}

// A parent signs in on the login screen and picks the child; in the AR scene the child pops out the
// rocket (its recorder: "SolarSystem" step "1") and watches the clip to its end (its recorder: "Earth"
// step "1"); both steps are in the stored "AppExpProgress" document.
TEST_F(PageItemsScenario, SignedInChildsModelAndWatchedClipAreStoredAsSteps) {
    const std::string data = dir_.path().string();
    std::filesystem::create_directories(dir_.path() / "cloud");
    WriteFile(data + "/cloud/settings.json", R"({"Store": {"TestOnlyFastPasswordHashing": true}})");
    auto admin = [&](std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"admin", "--data", data, "--content", ARBOOK_CONTENT_DIR});
        return RunArbook(args, input);
    };
    ASSERT_EQ(admin({"create-parent", "parent@example.com"}, "demo password 1\n").exitCode, 0);
    ASSERT_EQ(admin({"add-child", "parent@example.com", "Mia"}).exitCode, 0);

    auto run = RunArbook({"play", "--content", ARBOOK_CONTENT_DIR, "--data", data, "--scene", "Login", "--headless",
                          "--dt", "0.02", "--seconds", "10", "--script",
                          std::string(ARBOOK_CONTENT_DIR) + "/scripts/page_progress.json"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.Has("[error]")) << run.output;
    EXPECT_TRUE(run.Has("[info] login success\n"));
    EXPECT_EQ(run.Count("[info] Experiment \"SolarSystem\": 1 of 3 steps, 33%\n"), 1) << run.output;
    EXPECT_EQ(run.Count("[info] Experiment \"Earth\": 1 of 2 steps, 50%\n"), 1) << run.output;
    EXPECT_LT(run.output.find("Looking at the rocket"), run.output.find("\"SolarSystem\": 1 of 3"));
    EXPECT_LT(run.output.find("Watching the clip"), run.output.find("\"Earth\": 1 of 2"));

    auto progress = admin({"list-progress", "parent@example.com"});
    ASSERT_EQ(progress.exitCode, 0) << progress.output;
    std::string stored;
    for (std::size_t at = progress.output.find("AppExpProgress\t"); at != std::string::npos;
         at = progress.output.find("AppExpProgress\t", at + 1))
        stored += progress.output.substr(at, progress.output.find('\n', at) - at);
    EXPECT_NE(stored.find(R"(\"SolarSystem\":{\"TotalExperiments\":33,\"ExperimentViewedList\":[\"1\"]})"),
              std::string::npos)
        << progress.output;
    EXPECT_NE(stored.find(R"(\"Earth\":{\"TotalExperiments\":50,\"ExperimentViewedList\":[\"1\"]})"), std::string::npos)
        << progress.output;
    EXPECT_NE(stored.find(R"(\"CurrentTotalCount\":2)"), std::string::npos) << progress.output;
}

}  // namespace
