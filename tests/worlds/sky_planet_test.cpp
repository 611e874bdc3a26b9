// The sky scenes' constellations and the planet viewer: choosing constellations, the information texts,
// the font size on small screens, the moon lists, the planets' spin and the terrain joins.
#include <gtest/gtest.h>

#include "interaction/reticle_interaction.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/core/screen.h"
#include "platform/device/input.h"
#include "platform/device/resources.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/terrain/terrain.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/app_fixture.h"
#include "worlds/planet_info.h"
#include "worlds/planet_terrain_stitcher.h"
#include "worlds/sky_scenes.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// ---- constellations, in the star-gazing scene ----

class StarGazeScene : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        AudioToolkit::OpenFromContent();
        // The phone lies flat, the view on the ground: the reticle dwells on no constellation, so the tests'
        // own clicks are the only choices (held upright, the child would face Orion and choose it by gaze).
        Input::SetGyroAttitude(math::Identity());
        // A failed assertion here is fatal inside SetUp, so googletest skips the test body instead
        // of clicking on objects that were never loaded.
        ASSERT_TRUE(Engine::Get().LoadSceneNow("StarGaze"));
        Frames(1);
    }
    // Calls the click handler directly, without the reticle's aim or dwell time, so the choice
    // takes effect at a moment the test controls.
    static void Click(const std::string& id) { Comp<ReticleInteraction>(id)->Clicked(); }
    // Relies on each constellation's label having the constellation's id with "Label" added, as in
    // "orionLabel".
    static float LabelAlpha(const std::string& id) { return Comp<TextMesh>(id + "Label")->color.a; }
};

TEST_F(StarGazeScene, LabelsStartTransparentAndAClickFadesTheNameInWithItsNarration) {
    for (const char* id : {"orion", "bigDipper", "cassiopeia"}) EXPECT_EQ(LabelAlpha(id), 0) << id;
    EXPECT_FLOAT_EQ(Comp<ConstellationTrigger>("orion")->defaultColor.a, 1);
    Click("orion");
    EXPECT_TRUE(AudioToolkit::IsPlaying("Constellation_Orion"));
    Seconds(0.5f);
    // The fade in lasts 1 s, so at half time easeOutSine gives sin(45 degrees), about 0.71; a
    // linear fade would only just reach 0.5.
    EXPECT_GT(LabelAlpha("orion"), 0.5f);  // easeOutSine: well over half way at half time
    // 0.5 s and 0.6 s make 1.1 s, past the end of the fade, so the alpha must have settled at 1.
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(LabelAlpha("orion"), 1);
    EXPECT_EQ(ConstellationTrigger::prevConstellationTrigger.get(), Comp<ConstellationTrigger>("orion").get());
}

TEST_F(StarGazeScene, ClickingTheChosenConstellationAgainRestartsNothing) {
    Click("orion");
    Seconds(0.3f);
    const float alpha = LabelAlpha("orion");
    // The first click's narration would still be playing and hide a restart; once it is stopped,
    // only a second play could make IsPlaying true.
    AudioToolkit::Stop("Constellation_Orion");  // so that a new play would show
    Click("orion");
    EXPECT_FALSE(AudioToolkit::IsPlaying("Constellation_Orion"));
    Frames(1);
    EXPECT_GE(LabelAlpha("orion"), alpha);  // the fade in goes on, not from 0 again
}

TEST_F(StarGazeScene, ASecondChoiceFadesTheFirstLabelOutFromWhereItsFadeInHadGot) {
    Click("orion");
    Seconds(0.3f);
    const float reached = LabelAlpha("orion");
    // At 0.3 s the eased alpha is about sin(27 degrees) = 0.45. The two bounds make sure the fade
    // is really under way, as the checks below prove nothing if it has not begun or is already
    // complete.
    ASSERT_GT(reached, 0.2f);
    ASSERT_LT(reached, 0.9f);
    Click("bigDipper");
    EXPECT_EQ(ConstellationTrigger::prevConstellationTrigger.get(), Comp<ConstellationTrigger>("bigDipper").get());
    Frames(1);
    EXPECT_LE(LabelAlpha("orion"), reached);
    EXPECT_GT(LabelAlpha("orion"), reached - 0.05f);  // linear over 1 s from where it was
    Seconds(0.5f);
    // The fade out has run for the single frame and 0.5 s. A factor of 0.48 means 0.52 of the
    // linear second is gone, and the tolerance absorbs small differences in timing.
    EXPECT_NEAR(LabelAlpha("orion"), reached * 0.48f, 0.05f);
    Seconds(0.6f);
    EXPECT_EQ(LabelAlpha("orion"), 0);
    EXPECT_FLOAT_EQ(LabelAlpha("bigDipper"), 1);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Constellation_BigDipper"));
    EXPECT_FALSE(AudioToolkit::IsPlaying("Constellation_Orion"));  // faded out over 0.5 s
}

TEST_F(StarGazeScene, AConstellationOfAnEarlierVisitCountsAsNone) {
    Click("orion");
    // prevConstellationTrigger is static and so outlives the scene, while the load replaces the
    // objects. The trigger remembered from the first visit must not block the same constellation
    // in the second.
    ASSERT_TRUE(Engine::Get().LoadSceneNow("StarGaze"));
    Frames(1);
    Click("orion");  // the new scene's Orion: chosen, not taken for the old one
    EXPECT_EQ(ConstellationTrigger::prevConstellationTrigger.get(), Comp<ConstellationTrigger>("orion").get());
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(LabelAlpha("orion"), 1);
}

// ---- the planet viewer ----

class PlanetScene : public AppTest {
protected:
    // Loading is left to each test rather than done in SetUp, so that a test can set the screen
    // first. It may be called repeatedly; info is fetched anew each time because a load brings new
    // objects.
    void Load() {
        ASSERT_TRUE(Engine::Get().LoadSceneNow("Planets"));
        Frames(1);
        info = Comp<PlanetInfo>("monoCamera");
    }
    static Text& Content() { return *Comp<Text>("infoText"); }
    static Text& Title() { return *Comp<Text>("title"); }
    Ref<PlanetInfo> info;
};

TEST_F(PlanetScene, ATextResourceIsShownWithItsTabsAndSizesTheTextRectangle) {
    Load();
    ASSERT_TRUE(info->planetSwitchScript);  // added before the first frame
    EXPECT_EQ(info->rectTransform.get(), Comp<RectTransform>("infoText").get());
    info->LoadTextToScrollBar("Mars");
    const std::string shown = Content().text;
    EXPECT_EQ(shown.find("TAB"), std::string::npos);
    EXPECT_NE(shown.find("\tMars has the tallest volcano"), std::string::npos);
    EXPECT_EQ(Title().text, "Mars");
    EXPECT_EQ(info->planetSwitchScript->planetName, "Mars");
    auto raw = Resources::LoadText("Mars");
    // The height is 5 units a character, counted on the raw resource before its TAB markers are
    // replaced. size() counts bytes, so this expectation needs the Mars text to stay plain ASCII.
    EXPECT_FLOAT_EQ(info->rectTransform->sizeDelta.y, 5.0f * raw->text.size());
}

TEST_F(PlanetScene, AMissingTextAsksForItAndStillSetsTheTitleAndThePlanet) {
    Load();
    info->LoadTextToScrollBar("Mars");
    // Mars is loaded first to give the rectangle a height of its own, against which the missing
    // text can be seen to change nothing.
    const float height = info->rectTransform->sizeDelta.y;
    info->LoadTextToScrollBar("Pluto");
    EXPECT_EQ(Content().text, "Please add Pluto.txt to Resources folder");
    EXPECT_EQ(Title().text, "Pluto");
    EXPECT_EQ(info->planetSwitchScript->planetName, "Pluto");
    EXPECT_EQ(info->rectTransform->sizeDelta.y, height);  // the rectangle is left as it was
}

class PlanetTexts : public ContentTest {};

TEST_F(PlanetTexts, TwoHundredCharactersGiveAHeightOfAThousandAndTheWidthStays) {
    RegisterCoreAssetLoaders();
    // 190 + 6 + 3 + 1 = 200 characters, at 5 each 1000. The last one takes two bytes, so counting
    // bytes would give 1005, and counting after the TAB replacement 980.
    Write("resources/Long.txt", std::string(190, 'x') + "TABTAB" + std::string(3, 'y') + "\xC3\xA9");  // 200 characters
    auto go = GameObject::Create("Camera");
    auto text = GameObject::Create("Text")->AddComponent<Text>();
    auto rect = text->gameObject()->AddComponent<RectTransform>();
    rect->sizeDelta = {300, 10};
    auto info = go->AddComponent<PlanetInfo>();
    // Only the text is handed over; the component finds the rectangle to resize on the text's own
    // object.
    info->contentText = text;
    Frames(1);
    info->LoadTextToScrollBar("Long");
    EXPECT_EQ(rect->sizeDelta, Vec2(300, 1000));
    EXPECT_EQ(text->text, std::string(190, 'x') + "\t\t" + std::string(3, 'y') + "\xC3\xA9");
}

TEST_F(PlanetScene, TheTextIsSmallerOnScreensUnderFiveInchesTall) {
    struct Case { int height; float dpi; int fontSize; };
    // Height over dpi gives the inches: 4.9 and 2.7 take the small font, 5.0 and 6.0 the large
    // one, so exactly five inches is not small. A dpi of 0 gives no size to judge by and keeps the
    // large font.
    for (Case c : {Case{490, 100, 25}, Case{500, 100, 30}, Case{1080, 400, 25}, Case{2400, 400, 30}, Case{1080, 0, 30}}) {
        Screen::SetSize(1920, c.height);
        Screen::SetDpi(c.dpi);
        Load();
        EXPECT_EQ(Content().fontSize, c.fontSize) << c.height << " px at " << c.dpi << " dpi";
    }
    // The screen settings are global and would otherwise carry over into later tests.
    Screen::Reset();
}

TEST_F(PlanetScene, TheMoonListsShowTheSelectedMoonAndOtherPlanetsDoNothing) {
    Load();
    auto lists = Comp<PlanetSwitch>("switcher");
    Comp<Dropdown>("jupiterMoons")->SetValue(2);  // bound to ChangeSatellites("Jupiter")
    EXPECT_EQ(Title().text, "Ganymede");
    EXPECT_NE(Content().text.find("largest moon"), std::string::npos);
    lists->ChangeSatellites("Mars");
    EXPECT_EQ(Title().text, "Phobos");
    // There is no moon list for Saturn, so the title must still be the one Mars left.
    lists->ChangeSatellites("Saturn");
    EXPECT_EQ(Title().text, "Phobos");
    EXPECT_EQ(lists->MainCamera.get(), &Obj("monoCamera"));
    EXPECT_EQ(lists->rotationAroundPlaneScript.get(), Comp<PlanetOrbitCamera>("monoCamera").get());
}

TEST_F(PlanetScene, PlanetsSpinByDegreesPerSecondOnlyWhileEnabled) {
    Load();
    auto spin = Comp<PlanetRotation>("mars");
    // Despite its name the value is applied per second: 30 turns the planet by 30 degrees in one
    // second, whatever the number of frames.
    spin->DegreesPerFrame = 30;
    const Quat start = Obj("mars").transform()->localRotation();
    Seconds(1);
    // At 30 degrees a second, 0.7 degrees is about 0.023 s of spin, which leaves room for a small
    // timing difference.
    EXPECT_NEAR(math::Angle(start, Obj("mars").transform()->localRotation()), 30, 0.7f);
    spin->SetEnabled(false);
    spin->SetEnabled(true);  // off and on between two frames: still one spin
    const Quat again = Obj("mars").transform()->localRotation();
    Seconds(1);
    // Two spins running side by side would turn it by 60 degrees.
    EXPECT_NEAR(math::Angle(again, Obj("mars").transform()->localRotation()), 30, 0.7f);
    spin->SetEnabled(false);
    const Quat stopped = Obj("mars").transform()->localRotation();
    Seconds(1);
    EXPECT_EQ(Obj("mars").transform()->localRotation(), stopped);
    EXPECT_FALSE(spin->rotating);
}

// ---- terrain joins ----

class TerrainJoin : public AppTest {
protected:
    static Ref<Terrain> Tile(const std::string& name, float x, float height) {
        auto go = GameObject::Create(name);
        // The tile stays inactive until its size and heights are set, so it becomes active with
        // its final ground.
        go->SetActive(false);
        go->transform()->SetPosition({x, 0, 0});
        go->AddComponent<MeshCollider>();
        auto t = go->AddComponent<Terrain>();
        t->size = {10, 2, 10};
        t->heightmapResolution = 3;
        // A resolution of 3 needs 3 x 3 = 9 samples, 5 units apart on a tile of 10. Heights are
        // fractions of the size's y: 0.25 of 2 is ground at 0.5.
        t->heights.assign(9, height);
        go->SetActive(true);
        return t;
    }
    static float GroundAt(float x, float z) {
        RaycastHit hit;
        // The ray runs from y = 10 down to y = -10. A miss returns -1, which no tile here can have
        // as its ground.
        return Physics::Raycast({x, 10, z}, {0, -1, 0}, hit, 20) ? hit.point.y : -1;
    }
};

TEST_F(TerrainJoin, StitchedTilesMeetAtTheirSharedEdgeAndRayCastsHitTheirGround) {
    auto west = Tile("West", 0, 0.25f);
    auto east = Tile("East", 10, 0.75f);
    EXPECT_NEAR(GroundAt(5, 5), 0.5f, 1e-4f);
    auto stitcher = west->gameObject()->AddComponent<TerrainStitcher>();
    stitcher->terrainRight = east;
    Frames(1);
    EXPECT_EQ(west->rightNeighbor.get(), east.get());
    EXPECT_FALSE(west->leftNeighbor);
    // Only the samples on the shared edge move, so the ground climbs from 0.5 at x = 5 to 1.0 at x
    // = 10, and is 0.999 here.
    EXPECT_NEAR(GroundAt(9.99f, 5), 1.0f, 0.01f);   // the mean of 0.5 and 1.5
    EXPECT_NEAR(GroundAt(10.01f, 5), 1.0f, 0.01f);  // the same on the other side
    // x = 1 lies between the samples at 0 and 5, which stitching does not touch.
    EXPECT_NEAR(GroundAt(1, 5), 0.5f, 0.01f);       // the far edge is left alone
    EXPECT_NEAR(west->SampleHeight({10, 0, 5}), 1.0f, 1e-4f);
}

}  // namespace
