// The AR test scene's popup, science, planet, solar-system and topography pages run through `arbook play`
// with the pointer's dwell, as a child would use them.
#include <gtest/gtest.h>

#include "support/ar_scenario.h"

using namespace arbook::testing;
using nlohmann::json;

namespace {

using SciencePagesScenario = ArSceneScenario;

// The nature popup is clicked at about 2 s; the timeline item at about 4 s (its timeline runs 2 s); the
// animal popup at about 8 s; the timeline item again at about 10 s, and the page goes at 10.5 s.
TEST_F(SciencePagesScenario, PopupPageOpensPopupsAndItsTimelineTakesThePageOffAndBackOn) {
    auto open = StateAfter("page_popups.json", 3.0f);
    EXPECT_TRUE(Active(open, "popupNaturePanel"));
    EXPECT_EQ(Obj(open, "popupNaturePanel")["rotation"][0].get<double>(), 280.0) << "unfolded to -80 degrees";
    EXPECT_FALSE(Active(open, "popupAnimalPanel"));
    EXPECT_TRUE(Active(open, "popupTitle")) << "shown by the intro";

    std::string log;
    auto playing = StateAfter("page_popups.json", 5.0f, &log);
    for (const char* id : {"popupNature", "popupNaturePanel", "popupAnimal", "popupShow"})
        EXPECT_FALSE(Active(playing, id)) << id;
    EXPECT_EQ(Field(playing, "popupDirector", "TimelinePlayer", "playableAsset")["asset"], "timelines/PopupShow");
    EXPECT_EQ(Field(playing, "reticle", "GazeReticle", "isOn"), false);
    EXPECT_NE(log.find("[info] The popup page tells its story\n"), std::string::npos);

    auto back = StateAfter("page_popups.json", 7.0f);
    for (const char* id : {"popupNature", "popupAnimal", "popupShow"}) EXPECT_TRUE(Active(back, id)) << id;
    EXPECT_FALSE(Active(back, "popupNaturePanel")) << "turned on again, closed";
    EXPECT_TRUE(Field(back, "popupDirector", "TimelinePlayer", "playableAsset").is_null());
    EXPECT_EQ(Field(back, "reticle", "GazeReticle", "isOn"), true);

    auto second = StateAfter("page_popups.json", 9.0f);
    EXPECT_TRUE(Active(second, "popupAnimalPanel"));

    auto lost = StateAfter("page_popups.json", 13.0f, &log);
    for (const char* id : {"popupNature", "popupAnimal", "popupShow", "popupTitle"})
        EXPECT_FALSE(Active(lost, id)) << id << ": nothing comes back after a loss mid-timeline";
    EXPECT_TRUE(Field(lost, "popupDirector", "TimelinePlayer", "playableAsset").is_null());
    EXPECT_EQ(Field(lost, "reticle", "GazeReticle", "isOn"), false);
}

// The science item is clicked at about 2 s; the page goes at 4 s.
TEST_F(SciencePagesScenario, SciencePageMovesThePresenterToItsAnchorAndBackOnALoss) {
    std::string log;
    auto plays = StateAfter("page_science.json", 3.0f, &log);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Obj(plays, "scienceProfessor")["position"][i].get<double>(),
                    Obj(plays, "scienceAnchor")["position"][i].get<double>(), 1e-6);
    EXPECT_EQ(Field(plays, "scienceDirector", "TimelinePlayer", "playableAsset")["asset"], "timelines/ScienceShow");
    EXPECT_EQ(Field(plays, "reticle", "GazeReticle", "isOn"), false);
    EXPECT_NE(log.find("[info] The professor explains the water cycle\n"), std::string::npos);

    auto lost = StateAfter("page_science.json", 4.5f);
    EXPECT_EQ(Obj(lost, "scienceProfessor")["position"], json::array({0.07f, -0.1f, -0.02f}));
}

// The planet page's trigger fires at about 2 s and is looked at again from 4 s; the page goes at 6 s. The
// solar-system page is found at 6.5 s; its tour is clicked at about 9 s (2 s long); the page goes at 12 s.
TEST_F(SciencePagesScenario, PlanetWaitsForItsTriggerAndTheSolarSystemOrbitsThroughItsTour) {
    auto waiting = StateAfter("page_planets.json", 1.5f);
    EXPECT_FALSE(Active(waiting, "planetEarth"));

    auto spinning = StateAfter("page_planets.json", 5.0f);
    EXPECT_TRUE(Active(spinning, "planetEarth"));
    EXPECT_EQ(Obj(spinning, "planetEarth")["scale"], json::array({0.05f, 0.05f, 0.05f})) << "popped in once";
    EXPECT_GT(Obj(spinning, "planetEarth")["rotation"][1].get<double>(), 180.0) << "spins";
    EXPECT_EQ(Field(spinning, "reticle", "GazeReticle", "isOn"), false) << "the fired trigger hides it";

    std::string log;
    auto touring = StateAfter("page_planets.json", 9.5f, &log);
    EXPECT_FALSE(Active(touring, "planetEarth"));
    EXPECT_TRUE(Active(touring, "solarSystem"));
    EXPECT_FALSE(Active(touring, "solarTour"));
    // 2.5 s of one orbit routine: 90 and 45 degrees a second.
    EXPECT_NEAR(Obj(touring, "solarOrbit0")["rotation"][1].get<double>(), 226.8, 0.01);
    EXPECT_NEAR(Obj(touring, "solarOrbit1")["rotation"][1].get<double>(), 113.4, 0.01);
    EXPECT_EQ(Obj(touring, "solarHolder1")["rotation"][2], 25.0) << "the axial tilt";

    auto after = StateAfter("page_planets.json", 11.5f, &log);
    const CommandResult tour{0, log};
    EXPECT_EQ(tour.Count("[info] Solar system: pop\n"), 2);
    EXPECT_EQ(tour.Count("[info] Solar system: one more revolution\n"), 1);
    EXPECT_TRUE(Active(after, "solarTour")) << "the page is on again after the tour";

    auto lost = StateAfter("page_planets.json", 12.5f);
    auto later = StateAfter("page_planets.json", 13.0f);
    EXPECT_FALSE(Active(lost, "solarSystem"));
    EXPECT_EQ(Obj(lost, "solarOrbit0")["rotation"], Obj(later, "solarOrbit0")["rotation"]) << "the orbits stopped";
}

// The page goes at 2 s and comes back at 3 s; the experience is reset at 7 s.
TEST_F(SciencePagesScenario, TopographyTimelineResumesAfterALossAndRestartsAfterAReset) {
    std::string log;
    auto lost = StateAfter("page_topography.json", 2.5f);
    EXPECT_FALSE(Active(lost, "topoMountain"));
    EXPECT_FALSE(Active(lost, "topoValley"));
    auto run = StateAfter("page_topography.json", 8.0f, &log);
    EXPECT_TRUE(Active(run, "topoMountain"));
    const std::vector<std::string> expected = {
        "Topography: ambiance", "Topography: high ding", "The topography page goes", "The topography page is back",
        "Topography: quiet",    "Topography: low ding",  "Topography: loud",         "The topography page is reset",
        "Topography: ambiance", "Topography: high ding"};
    std::size_t at = 0;
    for (const auto& line : expected) {
        at = log.find("[info] " + line + "\n", at);
        ASSERT_NE(at, std::string::npos) << line << " in order in\n" << log;
        ++at;
    }
}

}  // namespace
