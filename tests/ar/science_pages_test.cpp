// The AR test scene's popup, science, planet, solar-system and topography pages: popups that unfold, a
// timeline that takes the whole page, the intro's models, a one-shot trigger, the presenter figure,
// spinning and orbiting planets, and the topography timeline with its sounds.
#include <gtest/gtest.h>

#include "ar/intro_experience.h"
#include "ar/planet_experience.h"
#include "ar/popup_experience.h"
#include "ar/science_experience.h"
#include "ar/timeline_experience.h"
#include "ar/topography_experience.h"
#include "interaction/gaze_reticle.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/scene_data.h"
#include "platform/timeline/timeline_player.h"
#include "support/app_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Runs the pages of the AR test scene frame by frame and checks what a reader would see and hear.
// A derived fixture first lets the base load the scene and turn the camera away, then opens one
// page and waits out its intro, so its tests start with the page's experiences on. Input comes
// from direct Clicked() calls, from gaze, or from showing and hiding a page; simulated time is
// then advanced, and object activity, transforms, the log and the sounds are read back. The
// engine, log and audio are shared global state and objects are looked up by id, so steps must run
// in the written order. One test here loads a small scene of its own instead of a page.
class SciencePages : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        AudioToolkit::OpenFromContent();
        ASSERT_TRUE(Engine::Get().LoadSceneNow("ARTest"));
        // A gaze that dwells on an item clicks it, so the camera is turned away before any time
        // passes. Tests that want the pointer aim it with LookAt.
        LookAway();
        Seconds(0.6f);
    }
    // Shows a page and waits for its intro to end.
    static void Open(const std::string& page) {
        Show(page);
        // The page's found edge arrives on the next frame and starts the intro; only then does the
        // wait below count against the intro's length.
        Frames(1);
        Seconds(0.6f);
    }
    static void LookAway() { Obj("cam").transform()->SetRotation(math::Euler(0, 180, 0)); }
    static void LookAt(const std::string& id) { Obj("cam").transform()->LookAt(Obj(id).transform()->position()); }
    static bool Active(const std::string& id) { return Obj(id).activeSelf(); }
    static bool ReticleOn() { return GazeReticle::instance()->isOn; }
    // The angle wraps at 360 degrees, so two readings must be compared through TurnOver or
    // DeltaAngle, not by plain subtraction.
    static float Yaw(const std::string& id) { return Obj(id).transform()->localEulerAngles().y; }
    // Degrees turned about the local y axis over `seconds`.
    static float TurnOver(const std::string& id, float seconds) {
        const float before = Yaw(id);
        Seconds(seconds);
        // A forward turn across the wrap gives a negative difference: from 300 to 30 degrees is
        // -270, and adding 360 gives the true 90. Whole turns are lost, so the expected turn must
        // stay below 360 degrees.
        float turned = Yaw(id) - before;
        while (turned < 0) turned += 360;
        return turned;
    }
};

// ---------------------------------------------------------------- popups, the shared timeline, the intro

class PopupPage : public SciencePages {
protected:
    void SetUp() override {
        SciencePages::SetUp();
        Open("PopupPage");
    }
    static Ref<InteractivePopup> Popup(const std::string& id) { return Comp<InteractivePopup>(id); }
    static Ref<TimelinePlayer> Director() { return Comp<TimelinePlayer>("popupDirector"); }
    // PageShown and PageHidden each need all three items to agree. They are not opposites: a
    // half-hidden page fails both, which is why tests expect one to be true and not the other to
    // be false.
    static bool PageShown() { return Active("popupNature") && Active("popupAnimal") && Active("popupShow"); }
    static bool PageHidden() { return !Active("popupNature") && !Active("popupAnimal") && !Active("popupShow"); }
};

TEST_F(PopupPage, PopupUnfoldsItsPanelAndASecondClickChangesNothingVisible) {
    ASSERT_TRUE(PageShown());
    EXPECT_FALSE(Active("popupNaturePanel")) << "the panel is hidden until clicked";
    auto nature = Popup("popupNature");
    auto& panel = *Obj("popupNaturePanel").transform();
    nature->Clicked();
    EXPECT_TRUE(Active("popupNaturePanel"));
    EXPECT_FALSE(nature->IsTriggered()) << "a popup may be clicked again";
    Seconds(0.3f);
    // Halfway through the wait the panel must already have left its rest pose, which tells an
    // animated turn from a jump at the end.
    EXPECT_GT(math::Angle(panel.localRotation() * Vec3(0, 1, 0), Vec3(0, 1, 0)), 10.0f) << "turning";
    Seconds(0.3f);
    const Quat open = panel.localRotation();
    // Only the direction of the panel's local z axis is compared, against the same axis pitched by
    // -80 degrees.
    EXPECT_LT(math::Angle(open * Vec3(0, 0, 1), math::Euler(-80, 0, 0) * Vec3(0, 0, 1)), 0.01f);

    // A second click that restarted the turn from the closed pose would swing the z axis far from
    // the open one, so the direction is checked on each of the next 30 frames and not just at the
    // end.
    nature->Clicked();
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        EXPECT_LT(math::Angle(panel.localRotation() * Vec3(0, 0, 1), open * Vec3(0, 0, 1)), 0.01f) << "frame " << i;
    }
    EXPECT_TRUE(Active("popupNaturePanel"));

    // Clicking another item of the page leaves it open; turning the experience off closes every popup.
    Popup("popupAnimal")->Clicked();
    EXPECT_TRUE(Active("popupNaturePanel"));
    // Leaves the animal panel partway through its turn, so that turning the experience off has a
    // running animation to cut short.
    Seconds(0.1f);
    Comp<PopupExperience>("popupPage")->TurnOffExperience();
    EXPECT_FALSE(Active("popupNature"));
    EXPECT_FALSE(Active("popupAnimal"));
    EXPECT_FALSE(Active("popupNaturePanel"));
    EXPECT_FALSE(Active("popupAnimalPanel"));
    // Exact equality holds because closing puts the rotation back at once, with no eased way down
    // and no frame in between.
    EXPECT_EQ(panel.localRotation(), math::Identity());
    // Longer than the 0.6 s in which the first panel opened, so a turn that was still running
    // would have moved the panel by now.
    Seconds(1.0f);
    EXPECT_EQ(Obj("popupAnimalPanel").transform()->localRotation(), math::Identity())
        << "a turn cut short does not reopen the closed panel";
}

TEST_F(PopupPage, TimelineTurnsEveryExperienceOfThePageOffAndBackOnAtItsEnd) {
    Popup("popupNature")->Clicked();
    // Opens the popup fully first. Otherwise the later checks that its panel is closed would prove
    // nothing.
    Seconds(0.6f);
    ASSERT_TRUE(ReticleOn());
    Comp<InteractiveTimeline>("popupShow")->Clicked();
    EXPECT_TRUE(PageHidden()) << "every experience of the page is off";
    EXPECT_FALSE(Active("popupNaturePanel"));
    EXPECT_FALSE(ReticleOn());
    EXPECT_EQ(Director()->playableAsset()->path, "timelines/PopupShow");
    EXPECT_TRUE(Director()->isPlaying());
    // Stops in the middle of the 2 s timeline, late enough for its log event to have fired and too
    // early for the page to return.
    Seconds(1.0f);
    EXPECT_TRUE(PageHidden());
    EXPECT_EQ(Log::Count(LogLevel::Info, "The popup page tells its story"), 1);

    Seconds(1.1f);  // the timeline (2 s) has ended
    EXPECT_TRUE(PageShown()) << "turned on again";
    EXPECT_FALSE(Active("popupNaturePanel")) << "turned on, not restored: the popup is closed";
    EXPECT_TRUE(ReticleOn());
    // At the end both the asset and the completion callback are dropped, so a later stop or a new
    // click finds nothing left over from this run.
    EXPECT_FALSE(Director()->playableAsset()) << "the player lost its asset";
    EXPECT_FALSE(Comp<TimelineExperience>("popupPage")->OnComplete);
}

TEST_F(PopupPage, PageLostMidTimelineTurnsNothingBackOn) {
    Comp<InteractiveTimeline>("popupShow")->Clicked();
    Seconds(1.0f);
    Hide("PopupPage");
    Frames(1);
    EXPECT_FALSE(Director()->playableAsset());
    EXPECT_FALSE(Director()->isPlaying());
    // Runs well past the moment at which the 2 s timeline would have ended, when a callback that
    // was still held would turn the page back on.
    Seconds(3.0f);
    EXPECT_TRUE(PageHidden());
    EXPECT_FALSE(ReticleOn());
    EXPECT_EQ(Log::Count(LogLevel::Info, "The popup page tells its story"), 1) << "no later event";
    EXPECT_FALSE(Comp<TimelineExperience>("popupPage")->OnComplete);

    Open("PopupPage");  // found again: the page's experiences come on the usual way
    EXPECT_TRUE(PageShown());
}

TEST_F(PopupPage, SceneLeftMidTimelineFreesThePage) {
    Comp<InteractiveTimeline>("popupShow")->Clicked();
    Seconds(0.5f);
    // The scene is replaced 0.5 s into the 2 s timeline, while the player still has a completion
    // pending for objects that are now going away.
    ASSERT_TRUE(Engine::Get().LoadSceneNow("VRTest"));
    Seconds(3.0f);  // the timeline's end would have come: nothing of the page is called
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "VRTest");
    EXPECT_EQ(Log::Count(LogLevel::Error, "", true), 0);
}

TEST_F(PopupPage, IntroModelsAreHiddenAtOnceAndAgainAFrameLater) {
    EXPECT_TRUE(Active("popupTitle")) << "the intro showed its title";
    // Called directly on the one component, so tracking still counts the page as in view and no
    // other experience reacts to a loss.
    Comp<IntroExperience>("popupPage")->TargetLost();
    EXPECT_FALSE(Active("popupTitle"));
    Obj("popupTitle").SetActive(true);  // shown again within the frame of the loss
    Frames(1);
    EXPECT_FALSE(Active("popupTitle")) << "hidden again on the next frame";
    // The delayed hide is a single shot. A model shown after it has run must stay visible, or a
    // page found again soon after could lose its title.
    Obj("popupTitle").SetActive(true);
    Frames(2);
    EXPECT_TRUE(Active("popupTitle")) << "only once";
}

// ---------------------------------------------------------------- the trigger and the planet

class PlanetPage : public SciencePages {
protected:
    void SetUp() override {
        SciencePages::SetUp();
        Open("PlanetPage");
    }
    static Transform& Earth() { return *Obj("planetEarth").transform(); }
};

TEST_F(PlanetPage, TriggerFiresItsExperienceOnceThroughThePointer) {
    auto trigger = Comp<InteractiveExperienceTrigger>("planetStart");
    EXPECT_FALSE(Active("planetEarth")) << "the planet waits for its trigger";
    LookAt("planetStart");
    // The gaze has to rest on the item for the whole dwell; the click then comes from the pointer
    // and not from the test.
    Seconds(1.2f);  // dwell
    EXPECT_TRUE(trigger->IsTriggered());
    EXPECT_TRUE(Active("planetEarth"));
    EXPECT_FALSE(ReticleOn());
    // The pop-in lasts about 1 s, so the scale has settled and can later be compared exactly.
    Seconds(1.0f);
    const Vec3 grown = Earth().localScale();
    EXPECT_NEAR(grown.x, 0.05f, 1e-5);

    LookAway();
    // The reticle reacts to the new gaze only as frames run, so its state must not be read
    // straight after the camera has turned.
    Frames(2);
    EXPECT_TRUE(ReticleOn());
    LookAt("planetStart");
    Frames(2);
    EXPECT_FALSE(ReticleOn()) << "hovering a fired trigger hides the reticle";
    Seconds(2.0f);
    EXPECT_EQ(Earth().localScale(), grown) << "no second pop-in";
    EXPECT_FALSE(ReticleOn());

    // The once-only rule sits in the pointer's path, not in Clicked(). A direct call turns the
    // planet on again, which restarts the pop-in from zero scale.
    trigger->Clicked();  // a direct call still runs it
    EXPECT_EQ(Earth().localScale(), Vec3(0));
}

TEST_F(PlanetPage, PlanetPopsInAndSpinsOneTurnPerDay) {
    auto planet = Comp<PlanetExperience>("planetPage");
    planet->TurnOnExperience();
    // No frame has run yet: turning on sets the zero scale itself, so the planet does not flash at
    // full size before it grows.
    EXPECT_EQ(Earth().localScale(), Vec3(0));
    // easeOutBack passes its target before it settles, so the peak has to be collected along the
    // way; the final scale alone would not show it.
    float largest = 0;
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        largest = std::max(largest, Earth().localScale().x);
    }
    EXPECT_GT(largest, 0.05f) << "easeOutBack overshoots";
    Frames(1);
    EXPECT_NEAR(Earth().localScale().x, 0.05f, 1e-6);
    // With a day of 4 s the spin is 360 / 4 = 90 degrees a second. A second spin routine running
    // at the same time would show up here as a larger angle.
    EXPECT_NEAR(TurnOver("planetEarth", 1.0f), 90.0f, 0.01f) << "a 4 s day";

    planet->TurnOffExperience();
    EXPECT_FALSE(Active("planetEarth"));
    // The rotation of an inactive object can still be read, so this would catch a spin that went
    // on while the planet was hidden.
    EXPECT_NEAR(TurnOver("planetEarth", 0.5f), 0.0f, 1e-4) << "the spin stopped";
}

TEST_F(PlanetPage, ResetHalfWayThroughThePopInKeepsTheHalfGrownScaleAsTarget) {
    auto planet = Comp<PlanetExperience>("planetPage");
    planet->TurnOnExperience();
    // Five frames are about 0.1 s of the 1 s easeOutBack, which is then at about 0.41 of its
    // target: 0.41 * 0.05 is about 0.02, well inside the bounds checked below.
    Frames(5);
    const float halfGrown = Earth().localScale().x;
    ASSERT_GT(halfGrown, 0.01f);
    ASSERT_LT(halfGrown, 0.04f);
    // A pop-in takes the scale it finds as its target and then starts from zero. Interrupted at
    // about 0.02, the next one therefore grows to 0.02 and not to the 0.05 set in the scene.
    planet->ResetExperience();
    EXPECT_EQ(Earth().localScale(), Vec3(0));
    Seconds(1.5f);
    EXPECT_NEAR(Earth().localScale().x, halfGrown, 1e-6);
}

// ---------------------------------------------------------------- the solar system

class SolarSystemPage : public SciencePages {
protected:
    void SetUp() override {
        SciencePages::SetUp();
        Open("SolarSystemPage");
    }
    static Ref<SolarSystemExperience> Solar() { return Comp<SolarSystemExperience>("solarPage"); }
};

TEST_F(SolarSystemPage, PlanetsPopInTheCompanionAfterItsDelayAndTheTiltIsKept) {
    EXPECT_TRUE(Active("solarSystem")) << "the intro showed it";
    // Lets the earlier growth finish, so the scales read below belong only to the pop-in that this
    // test starts.
    Seconds(1.4f);  // the pop-ins of the intro's end are over, the ring's too
    Solar()->TurnOnExperience();
    EXPECT_EQ(Obj("solarPlanet0").transform()->localScale(), Vec3(0));
    EXPECT_EQ(Obj("solarPlanet1").transform()->localScale(), Vec3(0));
    const Vec3 ring = Obj("solarRing1").transform()->localScale();
    EXPECT_EQ(ring, Vec3(0.035f, 0.002f, 0.035f)) << "the companion is not touched before its planet is in";
    // Just past the planets' 0.5 s and well before 0.8 s, where the ring's own wait of 0.3 s ends,
    // so the ring must still have its old scale.
    Seconds(0.52f);  // both planets are in (0.5 s); the ring waits 0.3 s
    EXPECT_NEAR(Obj("solarPlanet0").transform()->localScale().x, 0.015f, 1e-6);
    EXPECT_EQ(Obj("solarRing1").transform()->localScale(), ring);
    // Now 0.92 s after the start, about 0.12 s into the ring's growth: late enough to be above
    // zero and too early to be at full size.
    Seconds(0.4f);
    const float growing = Obj("solarRing1").transform()->localScale().x;
    EXPECT_GT(growing, 0.0f);
    EXPECT_LT(growing, 0.035f);
    Seconds(0.5f);
    EXPECT_NEAR(Obj("solarRing1").transform()->localScale().x, 0.035f, 1e-6);
    // The holders carry the axial tilt in world space.
    EXPECT_NEAR(math::Angle(Obj("solarHolder1").transform()->up(), math::Euler(0, 0, 25) * Vec3(0, 1, 0)), 0, 0.01f);
}

TEST_F(SolarSystemPage, OrbitsAndDaysRunAtOrbitSpeed) {
    // One orbit routine runs (since the intro's end): the inner planet orbits in 4 s and turns in 1 s;
    // over 0.2 s that is 18 and 72 degrees.
    struct Case {
        float orbitSpeed, orbit, day;
    };
    for (Case c : {Case{1, 18, 72}, Case{2, 36, 144}}) {
        SCOPED_TRACE(c.orbitSpeed);
        Solar()->orbitSpeed = c.orbitSpeed;
        // Gives the routine one frame to pick up the new speed, so that the measured 0.2 s run
        // wholly at it.
        Frames(1);
        const float orbitBefore = Yaw("solarOrbit0");
        // The planet's yaw is local, so the turn of its orbit does not add to the day's angle.
        const float dayBefore = Yaw("solarPlanet0");
        Seconds(0.2f);
        // DeltaAngle takes the shorter way round, which is right only below 180 degrees. The
        // largest case here is 144, so a longer wait or a higher speed would need another measure.
        EXPECT_NEAR(math::DeltaAngle(orbitBefore, Yaw("solarOrbit0")), c.orbit, 0.05f);
        EXPECT_NEAR(math::DeltaAngle(dayBefore, Yaw("solarPlanet0")), c.day, 0.05f);
    }
    Solar()->orbitSpeed = 1;
    // StartRevolution adds a routine and leaves the running one alone. Two routines at 90 degrees
    // a second each give 2 * 90 * 0.5 = 90 degrees in half a second.
    Solar()->StartRevolution();
    EXPECT_NEAR(TurnOver("solarOrbit0", 0.5f), 90.0f, 0.05f) << "a second routine doubles the orbits";
}

TEST_F(SolarSystemPage, TurnedOffItKeepsOrbitingLosingThePageStopsIt) {
    Solar()->TurnOffExperience();
    // The outer orbit takes 8 s: 360 / 8 * 0.5 = 22.5 degrees. The full angle shows that turning
    // off leaves the routine running.
    EXPECT_NEAR(TurnOver("solarOrbit1", 0.5f), 22.5f, 0.05f);
    EXPECT_TRUE(Active("solarSystem"));

    Hide("SolarSystemPage");
    Frames(1);
    EXPECT_FALSE(Active("solarSystem"));
    Obj("solarSystem").SetActive(true);
    Frames(1);
    EXPECT_FALSE(Active("solarSystem")) << "hidden again a frame later";
    // Unlike turning off, losing the page ends the orbit routine as well, so no turn is left over
    // half a second.
    EXPECT_NEAR(TurnOver("solarOrbit1", 0.5f), 0.0f, 1e-4);
}

TEST_F(SolarSystemPage, TourTimelinePopsAndAddsARevolution) {
    Comp<InteractiveTimeline>("solarTour")->Clicked();
    EXPECT_FALSE(Active("solarTour"));
    // By 0.7 s the timeline has sent both pops, and the sound of the latest one has not yet run
    // out.
    Seconds(0.7f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Pop"));
    EXPECT_EQ(Log::Count(LogLevel::Info, "Solar system: pop"), 2);
    Seconds(0.5f);
    EXPECT_EQ(Log::Count(LogLevel::Info, "Solar system: one more revolution"), 1);
    // The timeline's revolution event has joined the routine from the intro's end: 2 * 90 * 0.5 =
    // 90 degrees.
    EXPECT_NEAR(TurnOver("solarOrbit0", 0.5f), 90.0f, 0.05f) << "two orbit routines";
    // The waits add up to 2.7 s, past the tour's 2 s. Turning the page on starts another routine
    // without ending the earlier two, hence 3 * 90 * 0.5 = 135 degrees below.
    Seconds(1.0f);  // the tour (2 s) has ended: the page is on again, a third routine with it
    EXPECT_TRUE(Active("solarTour"));
    EXPECT_NEAR(TurnOver("solarOrbit0", 0.5f), 135.0f, 0.05f);
}

// Planet entries in scene data: references and numbers read and dumped back; a misspelt key refuses the scene.
TEST_F(SciencePages, PlanetEntriesAreReadFromSceneDataAndAMisspeltKeyIsAnError) {
    // Builds a whole scene around one planetData entry. The nesting is page, system, orbit,
    // planet, and the entry's references name these objects by id.
    auto scene = [](const std::string& entry) {
        return R"({"format": 1, "scene": "Solar", "objects": [{"id": "page", "name": "Page", "components": [
            {"type": "SolarSystemExperience", "fields": {"SolarSystem": {"ref": "system"}, "planetData": [)" +
               entry + R"(]}}], "children": [{"id": "system", "name": "System", "children": [
            {"id": "orbit", "name": "Orbit", "children": [{"id": "planet", "name": "Planet"}]}]}]}]})";
    };
    Engine::Get().RegisterSceneText(
        "Solar", scene(R"({"planetHolder": {"ref": "orbit"}, "planet": {"ref": "planet"}, "daysPerOrbit": 365, "axisTilt": 23.5})"));
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Solar")) << Log::Entries().back().text;
    auto solar = Comp<SolarSystemExperience>("page");
    ASSERT_EQ(solar->planetData.size(), 1u);
    const auto& entry = solar->planetData[0];
    // The same {"ref": id} form serves two kinds of field: planetHolder resolves to the object's
    // transform, planet to the object itself.
    EXPECT_EQ(entry.planetHolder.get(), Obj("orbit").transform());
    EXPECT_EQ(entry.planet.get(), &Obj("planet"));
    // A key left out of the entry keeps the field's default, here an empty reference; the dump
    // below writes it as null, and the missing dayLength as 0.0.
    EXPECT_FALSE(entry.secondaryPlanet);
    EXPECT_EQ(entry.daysPerOrbit, 365.0f);
    EXPECT_EQ(entry.axisTilt, 23.5f);
    const auto dumped = SceneData::DumpScene(Engine::Get().ActiveScene());
    // The dump lists keys in alphabetical order and includes fields that were never set, so the
    // expected text differs from the entry that was read.
    EXPECT_NE(dumped.dump().find(R"("planetData":[{"axisTilt":23.5,"dayLength":0.0,"daysPerOrbit":365.0,)"
                                 R"("planet":{"ref":"planet"},"planetHolder":{"ref":"orbit"},"secondaryPlanet":null,)"),
              std::string::npos)
        << dumped.dump();

    // Clears the log so that the last entry checked below can come only from the load that is
    // meant to fail.
    Log::Clear();
    // Registering the same scene name again replaces its text, so the next load reads the misspelt
    // entry.
    Engine::Get().RegisterSceneText("Solar", scene(R"({"planet": {"ref": "planet"}, "dayLenght": 2})"));
    EXPECT_FALSE(Engine::Get().LoadSceneNow("Solar"));
    ASSERT_FALSE(Log::Entries().empty());
    EXPECT_NE(Log::Entries().back().text.find("field \"planetData\""), std::string::npos) << Log::Entries().back().text;
    EXPECT_NE(Log::Entries().back().text.find("unknown key \"dayLenght\""), std::string::npos)
        << Log::Entries().back().text;
}

// ---------------------------------------------------------------- the science page

class SciencePage : public SciencePages {
protected:
    void SetUp() override {
        SciencePages::SetUp();
        Open("SciencePage");
    }
    static Transform& Professor() { return *Obj("scienceProfessor").transform(); }
};

TEST_F(SciencePage, ClickMovesTheFigureAndPlaysResetHidesItLossPutsItBack) {
    auto popup = Comp<InteractiveSciencePopup>("sciencePopup");
    auto director = Comp<TimelinePlayer>("scienceDirector");
    const Vec3 home = Professor().localPosition();
    EXPECT_EQ(home, Vec3(0.07f, -0.1f, -0.02f));
    // The popup keeps the figure's starting place in local space, relative to the page. The later
    // return depends on this value, so it must be taken before the first click moves the figure.
    EXPECT_EQ(popup->professorPositionOrig, home);
    EXPECT_EQ(popup->playableDirector.get(), director.get()) << "handed over by the experience";
    EXPECT_TRUE(Active("sciencePopup"));

    popup->Clicked();
    // The move is checked in world space, since the figure and the anchor need not share a parent.
    EXPECT_EQ(Professor().position(), Obj("scienceAnchor").transform()->position());
    EXPECT_TRUE(director->isPlaying());
    EXPECT_EQ(director->playableAsset()->path, "timelines/ScienceShow");
    EXPECT_FALSE(ReticleOn());
    Seconds(3.5f);
    EXPECT_EQ(Log::Count(LogLevel::Info, "The professor explains the water cycle"), 1);
    EXPECT_EQ(Professor().position(), Obj("scienceAnchor").transform()->position()) << "nothing moves it back at the end";

    Comp<ScienceExperience>("sciencePage")->ResetExperience();
    EXPECT_FALSE(Active("scienceProfessor"));
    EXPECT_FALSE(director->isPlaying());
    // Clicking again after the reset moves the figure away from home once more, so the loss below
    // has something to put back.
    popup->Clicked();
    EXPECT_TRUE(Active("scienceProfessor")) << "the click brings the figure back";

    Hide("SciencePage");
    Frames(1);
    // The comparison is exact because the stored local position is written back unchanged.
    EXPECT_EQ(Professor().localPosition(), home) << "back in its place on the page";
    EXPECT_TRUE(Active("sciencePopup")) << "the experience does not hide its item on a loss";
}

// ---------------------------------------------------------------- the topography page

class TopographyPage : public SciencePages {
protected:
    void SetUp() override {
        SciencePages::SetUp();
        Open("TopographyPage");
    }
    static Ref<TimelinePlayer> Timeline() { return Comp<TimelinePlayer>("topoTimeline"); }
    static Ref<TopographyExperience> Topography() { return Comp<TopographyExperience>("topoPage"); }
};

TEST_F(TopographyPage, TimelineResumesAfterALossAndRestartsAfterAReset) {
    ASSERT_TRUE(Timeline()->isPlaying());
    EXPECT_TRUE(Active("topoMountain"));
    EXPECT_TRUE(AudioToolkit::IsPlaying("TopographyWind"));
    Seconds(1.0f);
    const double before = Timeline()->time();
    Hide("TopographyPage");
    Frames(1);
    // A loss pauses the player and does not stop it. Stopping would rewind the time, and the
    // resume checked below would start from zero.
    EXPECT_EQ(Timeline()->state(), PlayState::Paused);
    const double paused = Timeline()->time();
    // Allows for one frame of play between the reading and the pause.
    EXPECT_NEAR(paused, before, 0.021);
    EXPECT_FALSE(Active("topoMountain"));
    EXPECT_FALSE(Active("topoValley"));
    EXPECT_FALSE(AudioToolkit::IsPlaying("TopographyWind")) << "all audio stopped";
    // A second passes with the page out of view; a clock that kept running would put the resumed
    // time about 1 s too far.
    Seconds(1.0f);

    Show("TopographyPage");
    Frames(3);
    EXPECT_TRUE(Timeline()->isPlaying());
    // Of the three frames, about two advance the timeline by 0.02 s each, with one frame of
    // tolerance for where the found edge falls.
    EXPECT_NEAR(Timeline()->time(), paused + 0.04, 0.021) << "resumed where it paused";
    EXPECT_TRUE(Active("topoMountain"));
    EXPECT_EQ(Log::Count(LogLevel::Info, "Topography: ambiance"), 1) << "the start is not replayed";

    Topography()->ResetExperience();
    EXPECT_TRUE(Timeline()->isPlaying());
    // Read before any frame runs, so the time must be exactly zero. The start event is replayed
    // only in the frames that follow.
    EXPECT_EQ(Timeline()->time(), 0.0) << "a reset rewinds";
    Frames(2);
    EXPECT_EQ(Log::Count(LogLevel::Info, "Topography: ambiance"), 2) << "and plays from the start";
}

TEST_F(TopographyPage, AmbianceDingAndVolumeFades) {
    auto topography = Topography();
    Timeline()->Stop();  // its own events play the same sounds
    AudioToolkit::StopAll();
    topography->PlayAmbiance();
    Frames(1);
    topography->PlayAmbiance();  // already playing: not started twice
    EXPECT_TRUE(AudioToolkit::IsPlaying("TopographyWind"));

    // At pitch 2 the 0.8 s sound lasts 0.4 s, so it must still play at 0.36 s and be over at 0.42
    // s.
    topography->Ding(2.0f);  // 0.8 s at pitch 2
    Seconds(0.36f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Ding"));
    Seconds(0.06f);
    EXPECT_FALSE(AudioToolkit::IsPlaying("Ding"));

    AudioToolkit::SetVolume("TopographyWind", 0.8f);
    topography->ChangeAmbianceVolume(0.2f);  // over changeTime 1 s, linear
    Seconds(0.5f);
    // Halfway from 0.8 to 0.2 is 0.5. One 0.02 s frame changes the volume by about 0.012, which
    // the tolerance covers.
    EXPECT_NEAR(AudioToolkit::GetVolume("TopographyWind"), 0.5f, 0.02f);
    Seconds(0.6f);
    EXPECT_NEAR(AudioToolkit::GetVolume("TopographyWind"), 0.2f, 1e-6);
    // The ding has already ended, so this shows that a volume belongs to the sound's name and can
    // be faded while nothing plays.
    topography->VolumeOverTime(1.0f, "Ding");
    Seconds(1.1f);
    EXPECT_NEAR(AudioToolkit::GetVolume("Ding"), 1.0f, 1e-6);
}

}  // namespace
