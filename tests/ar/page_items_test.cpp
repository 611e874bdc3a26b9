// The page experiences with markers on the AR test scene's pages: models that pop out and narrate,
// video screens, audio markers and latched buttons.
#include <gtest/gtest.h>

#include "accounts/parent_data.h"
#include "accounts/progress_service.h"
#include "accounts/record_progress.h"
#include "ar/audio_experience.h"
#include "ar/button_experience.h"
#include "ar/model_experience.h"
#include "ar/counting_page_experience.h"
#include "ar/video_experience.h"
#include "interaction/gaze_reticle.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/registry.h"
#include "platform/render/renderer.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/timeline/timeline_player.h"
#include "platform/video/video_player.h"
#include "support/ar_scene_fixture.h"
#include "vr/stereo_vr_helper.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// The scene has no experiment list, so each reported step is refused with a warning that names it: the
// warnings count the reports.
class PageItems : public ArSceneTest {
protected:
    void SetUp() override {
        ArSceneTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this check keeps
        // the wait from running on a scene that failed to load.
        if (HasFatalFailure()) return;
        Seconds(0.6f);
    }
    // Shows a page and waits for its intro to end.
    static void Open(const std::string& page) {
        Show(page);
        Frames(1);
        Seconds(0.6f);
    }
    // Counts refusals of step "1" alone, over whatever the log holds at that moment. The result is
    // a running total, so a test that runs several cases has to clear the log between them or
    // expect the sum.
    static int Steps(const std::string& experiment) {
        return Log::Count(LogLevel::Warning, "Step \"1\" of \"" + experiment + "\" not recorded", true);
    }
    static Ref<GazeReticle> Reticle() { return GazeReticle::instance(); }
    static bool Active(const std::string& id) { return Obj(id).activeSelf(); }
};

// ---------------------------------------------------------------- models

class Models : public PageItems {
protected:
    void SetUp() override {
        PageItems::SetUp();
        Open("ModelPage");
    }
    static Ref<InteractiveModel> Item(const std::string& id) { return Comp<InteractiveModel>(id); }
    // This is not the opposite of MarkersHidden: with one marker shown and two hidden, both return
    // false. Expecting either one to be true therefore checks all three markers.
    static bool MarkersShown() { return Active("modelPlanetMarker") && Active("modelRocketMarker") && Active("modelMoonMarker"); }
    static bool MarkersHidden() {
        return !Active("modelPlanetMarker") && !Active("modelRocketMarker") && !Active("modelMoonMarker");
    }
};

TEST_F(Models, PopInOvershootsThenNarratesAndEachCompletedPopInRecordsOneStep) {
    ASSERT_TRUE(Active("modelRocket"));
    ASSERT_TRUE(Reticle()->isOn);
    auto rocket = Item("modelRocket");
    auto& model = *Obj("modelRocketModel").transform();
    // The checks down to the zero scale run with no frame in between, so the click itself must
    // hide the markers and the reticle and bring the model out at scale 0.
    rocket->Clicked();
    EXPECT_TRUE(rocket->modelPlaying);
    EXPECT_TRUE(rocket->IsTriggered());
    EXPECT_TRUE(MarkersHidden());
    EXPECT_FALSE(Reticle()->isOn);
    EXPECT_TRUE(Active("modelRocketModel"));
    EXPECT_EQ(model.localScale(), Vec3(0));

    // The peak is sampled after every frame because the overshoot is gone by the end: the model
    // settles at 0.04, so only a frame during the pop-in can exceed that.
    float largest = 0;
    for (int i = 0; i < 24; ++i) {
        Frames(1);
        largest = std::max(largest, model.localScale().x);
    }
    EXPECT_GT(largest, 0.04f) << "easeOutBack overshoots the scene's scale";
    EXPECT_EQ(Steps("SolarSystem"), 0) << "no step before the pop-in completes";
    EXPECT_FALSE(AudioToolkit::IsPlaying("RocketNarration"));
    // These two frames carry the pop-in over its end: after 24 frames there is no step and no
    // narration, after 26 there are both, and the scale has settled.
    Frames(2);
    EXPECT_NEAR(model.localScale().x, 0.04f, 1e-6);
    EXPECT_EQ(Steps("SolarSystem"), 1);
    EXPECT_TRUE(AudioToolkit::IsPlaying("RocketNarration"));
    EXPECT_EQ(model.localRotation(), math::Identity()) << "a model without spin keeps its rotation";

    Seconds(2.1f);  // the narration (2 s) ends: the model goes, the markers and the reticle come back
    EXPECT_FALSE(rocket->modelPlaying);
    EXPECT_FALSE(rocket->IsTriggered());
    EXPECT_FALSE(Active("modelRocketModel"));
    EXPECT_TRUE(MarkersShown());
    EXPECT_TRUE(Reticle()->isOn);
    // Still one: the end of the narration and the turn-off that follows it add no report.
    EXPECT_EQ(Steps("SolarSystem"), 1);

    rocket->Clicked();
    // Long enough for the pop-in but well short of the 2 s narration, so the second report must
    // come from the pop-in.
    Seconds(0.6f);
    EXPECT_EQ(Steps("SolarSystem"), 2) << "a second completed pop-in reports again";
}

// A progress service of the test's own: what reaches it, and whether it counts steps.
class FakeProgress : public ProgressService {
public:
    bool recording = true;
    std::vector<std::pair<std::string, std::string>> steps;
    bool Recording() const override { return recording; }
    // Stores the call whatever the recording flag says, so an entry made while it is false would
    // show that the caller did not ask Recording() first.
    void UpdateExperimentProgress(const std::string& experiment, const std::string& step) override {
        steps.emplace_back(experiment, step);
    }
};

TEST_F(Models, ACompletedPopInReachesTheProgressServiceItsRecorderIsGiven) {
    FakeProgress progress;
    auto recorder = Obj("modelRocket").GetComponent<RecordProgress>();
    ASSERT_TRUE(recorder);
    // Compares addresses: until it is given another service, the recorder must refer to the
    // account store itself.
    EXPECT_EQ(&recorder->progressService(), &ProgressService::AccountStore());
    recorder->SetProgressService(progress);

    progress.recording = false;  // as with nobody signed in: the completed pop-in reports nothing
    Item("modelRocket")->Clicked();
    // Covers the pop-in and the 2 s narration. The model has to be gone before the next click,
    // because clicking a model that is still out does nothing and no second pop-in would run.
    Seconds(2.6f);
    EXPECT_TRUE(progress.steps.empty());

    progress.recording = true;
    Item("modelRocket")->Clicked();
    Seconds(0.6f);
    using Steps = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(progress.steps, (Steps{{"SolarSystem", "1"}}));
    // The qualified name is needed because the local alias Steps hides the fixture's function. A
    // report that went to the account store would have left a refusal in the log.
    EXPECT_EQ(PageItems::Steps("SolarSystem"), 0) << "the account store was not reached";
}

TEST_F(Models, SpinningModelTurnsHalfARevolutionPerSecond) {
    Item("modelPlanet")->Clicked();
    auto& model = *Obj("modelPlanetModel").transform();
    // At 0.3 s the pop-in is still under way, so the measured half second runs across its end and
    // shows the spin keeping one speed through both phases.
    Seconds(0.3f);
    const float before = model.localEulerAngles().y;
    Seconds(0.5f);
    // Half a revolution per second is 180 degrees a second, so 0.5 s gives 90. DeltaAngle takes
    // the difference around the circle, so a turn from 300 to 30 degrees also counts as 90.
    EXPECT_NEAR(math::DeltaAngle(before, model.localEulerAngles().y), 90.0f, 1e-3);
    EXPECT_NEAR(model.localEulerAngles().x, 0, 1e-3);
    EXPECT_NEAR(model.localEulerAngles().z, 0, 1e-3);
    // A new pop-in starts from the identity rotation.
    Item("modelPlanet")->TurnOffModel();
    Item("modelPlanet")->Clicked();
    EXPECT_EQ(model.localRotation(), math::Identity());
}

TEST_F(Models, MarkerBClickedWhileModelAIsOutTurnsAOffFirst) {
    auto planet = Item("modelPlanet");
    auto moon = Item("modelMoon");
    planet->Clicked();
    Seconds(0.7f);
    ASSERT_TRUE(AudioToolkit::IsPlaying("PlanetNarration"));
    // This routine loops forever and has no owner, so it can only stop running if something else
    // stops it. Code that starts a scheduler routine must expect to lose it when a model is turned
    // off.
    auto foreign = RoutineScheduler::Run([]() -> Routine {
        while (true) co_await NextFrame{};
    }(), nullptr);
    moon->Clicked();
    EXPECT_FALSE(RoutineScheduler::IsRunning(foreign)) << "a model's turn-off stops every scheduler routine";
    EXPECT_FALSE(planet->modelPlaying);
    EXPECT_FALSE(AudioToolkit::IsPlaying("PlanetNarration"));
    EXPECT_FALSE(Active("modelPlanetModel"));
    EXPECT_TRUE(moon->modelPlaying);
    EXPECT_TRUE(Active("modelMoonModel"));
    EXPECT_TRUE(MarkersHidden()) << "A's turn-off showed the markers, B's pop-in hid them again";
    // A's spin ended with it.
    const Quat rotation = Obj("modelPlanetModel").transform()->localRotation();
    // At 180 degrees a second a spin still running would have turned the model by 126 degrees in
    // this time, so an unchanged rotation proves that it stopped. The wait also takes the moon
    // past its pop-in and into its narration.
    Seconds(0.7f);
    EXPECT_EQ(Obj("modelPlanetModel").transform()->localRotation(), rotation);
    EXPECT_TRUE(AudioToolkit::IsPlaying("MoonNarration"));
    // A second click on the model that is out changes nothing.
    moon->Clicked();
    EXPECT_TRUE(AudioToolkit::IsPlaying("MoonNarration"));
    EXPECT_NEAR(Obj("modelMoonModel").transform()->localScale().x, 0.04f, 1e-6);
}

// The step belongs to the completed pop-in: a page lost during it reports nothing, one lost during the
// narration nothing more.
TEST_F(Models, PageLostDuringPopInOrNarrationRecordsNoFurtherStep) {
    // 0.2 s falls inside the pop-in, so no step is due; 1.0 s falls inside the narration, after
    // the pop-in has reported once.
    for (auto [lostAfter, steps] : {std::pair{0.2f, 0}, std::pair{1.0f, 1}}) {
        SCOPED_TRACE(lostAfter);
        // Without this the second case would also count warnings left in the log by earlier
        // activity.
        Log::Clear();
        Item("modelRocket")->Clicked();
        Seconds(lostAfter);
        Hide("ModelPage");
        Frames(1);
        EXPECT_FALSE(Item("modelRocket")->modelPlaying);
        EXPECT_FALSE(AudioToolkit::IsPlaying("RocketNarration"));
        EXPECT_FALSE(Active("modelRocketModel"));
        EXPECT_FALSE(Active("modelPlanet"));
        EXPECT_FALSE(Active("modelRocket"));
        EXPECT_FALSE(Active("modelMoon"));
        EXPECT_FALSE(Reticle()->isOn);
        Seconds(1.0f);  // a pop-in cut short neither narrates nor reports later
        EXPECT_FALSE(AudioToolkit::IsPlaying("RocketNarration"));
        EXPECT_EQ(Steps("SolarSystem"), steps);
        Show("ModelPage");
        Frames(2);
        // Fatal, because the next round of the loop clicks this model and needs the page back with
        // its items on.
        ASSERT_TRUE(Active("modelRocket"));
        EXPECT_TRUE(MarkersShown());
    }
}

TEST_F(Models, NarrationTheToolkitDoesNotPlayEndsAtOnce) {
    auto moon = Item("modelMoon");
    moon->audioID = "NoSuchNarration";
    moon->Clicked();
    Seconds(0.5f);
    ASSERT_TRUE(moon->modelPlaying) << "still popping in";
    // The pop-in completes within these two frames, the narration is asked for and refused, and
    // the model is turned off straight away. Without that path the markers would stay hidden,
    // since no narration end would ever arrive.
    Frames(2);
    EXPECT_FALSE(moon->modelPlaying);
    EXPECT_FALSE(Active("modelMoonModel"));
    EXPECT_TRUE(MarkersShown());
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Audio item \"NoSuchNarration\" is not in the audio catalogue"), 1);
}

// ---------------------------------------------------------------- videos

class Videos : public PageItems {
protected:
    void SetUp() override {
        PageItems::SetUp();
        Open("VideoPage");
        clip = Comp<InteractiveVideo>("videoClip");
        timeline = Comp<InteractiveVideo>("videoTimeline");
        experience = Comp<VideoExperience>("videoPage");
    }
    static Ref<Renderer> Surface(const std::string& id) { return Comp<Renderer>(id); }
    // Idle means that both screens are disabled, both markers are switched on and neither video
    // counts as playing. The materials and the reticle are not part of it, so tests that care
    // about them check them separately.
    static void ExpectIdle() {
        for (const char* id : {"videoClip", "videoTimeline"}) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(Surface(id)->enabled());
            EXPECT_TRUE(Active(std::string(id) + "Marker"));
            EXPECT_FALSE(Comp<InteractiveVideo>(id)->videoPlaying);
        }
    }
    Ref<InteractiveVideo> clip, timeline;
    Ref<VideoExperience> experience;
};

TEST_F(Videos, ClipPlaysToItsEndThenRecordsOneStepAndGoesBackToIdle) {
    // A screen is driven either by a video player or by a timeline director; the video flag tells
    // the two apart, and the tests below rely on one screen of each kind.
    EXPECT_TRUE(clip->video);
    EXPECT_FALSE(timeline->video);
    EXPECT_TRUE(timeline->director);
    ExpectIdle();
    clip->Clicked();
    EXPECT_TRUE(clip->videoPlaying);
    EXPECT_TRUE(Surface("videoClip")->enabled());
    EXPECT_FALSE(Surface("videoTimeline")->enabled());
    EXPECT_EQ(Surface("videoClip")->sharedMaterial(), experience->videoPlayerMaterial);
    EXPECT_FALSE(Active("videoClipMarker"));
    EXPECT_FALSE(Active("videoTimelineMarker"));
    EXPECT_FALSE(Reticle()->isOn);
    Frames(2);
    EXPECT_TRUE(clip->videoPlayer->isPlaying());
    // Together with the two frames above this is just short of the clip's 2 s, so a step reported
    // at the start or midway would show up here.
    Seconds(1.9f);
    EXPECT_EQ(Steps("Earth"), 0);
    Seconds(0.2f);  // the 2 s clip has ended
    EXPECT_EQ(Steps("Earth"), 1);
    ExpectIdle();
    EXPECT_EQ(Surface("videoClip")->sharedMaterial(), experience->seeThruMaterial);
    EXPECT_TRUE(Reticle()->isOn);
    // The end of playback also gives up the prepared clip, so the click below has to go through
    // the whole preparation again.
    EXPECT_FALSE(clip->videoPlayer->isPrepared());
    clip->Clicked();
    Seconds(2.2f);
    EXPECT_EQ(Steps("Earth"), 2) << "each full playback reports once";
}

TEST_F(Videos, TimelineScreenKeepsItsMaterialWhilePlayingAndGetsSeeThroughAtTheEnd) {
    // A material of the test's own differs from both materials of the experience, so a swap to
    // either one at the click would be noticed. The clip's screen, by contrast, is given the
    // player material when clicked.
    auto own = Material::New(Shader::Find("Unlit/Color"));
    Surface("videoTimeline")->SetSharedMaterial(own);
    timeline->Clicked();
    EXPECT_EQ(Surface("videoTimeline")->sharedMaterial(), own);
    Frames(1);
    EXPECT_TRUE(timeline->director->isPlaying());
    Seconds(3.1f);
    EXPECT_FALSE(timeline->videoPlaying);
    EXPECT_EQ(Surface("videoTimeline")->sharedMaterial(), experience->seeThruMaterial);
    ExpectIdle();
}

TEST_F(Videos, ScreenBClickedWhileAPlaysStopsAFirst) {
    clip->Clicked();
    Seconds(1.0f);
    timeline->Clicked();
    EXPECT_FALSE(clip->videoPlaying);
    EXPECT_FALSE(clip->videoPlayer->isPlaying());
    EXPECT_FALSE(Surface("videoClip")->enabled());
    EXPECT_EQ(Surface("videoClip")->sharedMaterial(), experience->seeThruMaterial);
    EXPECT_TRUE(timeline->videoPlaying);
    EXPECT_TRUE(Surface("videoTimeline")->enabled());
    EXPECT_FALSE(Active("videoClipMarker"));
    // The clip had 1 s left when it was stopped. Waiting 2 s takes the test past the moment it
    // would have ended, so a playback routine left running would have reported by now.
    Seconds(2.0f);
    EXPECT_EQ(Steps("Earth"), 0) << "the stopped clip was not watched to its end";
}

TEST_F(Videos, PageLostWhileAClipPlaysStopsItHidesTheScreensAndRecordsNothing) {
    clip->Clicked();
    Seconds(1.0f);
    Hide("VideoPage");
    Frames(1);
    EXPECT_FALSE(clip->videoPlayer->isPlaying());
    EXPECT_FALSE(Active("videoClip"));
    EXPECT_FALSE(Active("videoTimeline"));
    Seconds(2.0f);
    EXPECT_EQ(Steps("Earth"), 0);
}

TEST_F(Videos, PlaybackThatStopsWithoutRunningToItsEndRecordsNothing) {
    // The screen's object hidden by something else: its player stops, the screen goes back to idle.
    clip->Clicked();
    Seconds(1.0f);
    // Deactivating the object stops the player without the clip reaching its end. The screen has
    // to notice that and turn itself off, but must not take it for a completed viewing.
    Obj("videoClip").SetActive(false);
    Frames(2);
    EXPECT_FALSE(clip->videoPlaying);
    Obj("videoClip").SetActive(true);
    ExpectIdle();
    // A screen with nothing to play is reported when it is made, and its click records nothing.
    auto empty = GameObject::Create("EmptyScreen", Obj("videoPage").transform());
    auto recorder = empty->AddComponent<RecordProgress>();
    // The recorder is set up with the same experiment and step that Steps counts, so a wrong
    // report from this screen would not go unseen.
    recorder->expName = "Earth";
    recorder->stepNum = "1";
    auto screen = empty->AddComponent<InteractiveVideo>();
    EXPECT_EQ(Log::Count(LogLevel::Error, "InteractiveVideo on \"EmptyScreen\" has neither a video player nor a timeline player"), 1);
    // The screen is made at run time, so the test hands it its experience itself before clicking
    // it.
    screen->SetVideoControl(experience.get());
    screen->Clicked();
    Seconds(0.5f);
    EXPECT_FALSE(screen->videoPlaying);
    EXPECT_EQ(Steps("Earth"), 0);
}

TEST_F(Videos, AfterAnyTurnOffEveryScreenIsDisabledAndEveryMarkerShown) {
    // Each entry is one way for the clip to end. The click on the other screen needs a second
    // call, because the timeline screen would otherwise be playing and not idle.
    const std::vector<std::pair<const char*, std::function<void()>>> turnOffs = {
        {"the screen's own turn-off", [&] { clip->TurnOffVideo(); }},
        {"the current video of the experience", [&] { experience->TurnOffCurrentVideo(); }},
        {"the experience's reset", [&] { experience->ResetExperience(); }},
        {"the other screen's click", [&] { timeline->Clicked(); timeline->TurnOffVideo(); }},
        {"the end of the clip", [&] { Seconds(2.2f); }},
    };
    for (const auto& [what, turnOff] : turnOffs) {
        SCOPED_TRACE(what);
        clip->Clicked();
        Frames(2);
        // The state is upset on purpose, on the screen that is not playing. A turn-off that only
        // restored its own screen would leave this renderer enabled and this marker hidden.
        Surface("videoTimeline")->SetEnabled(true);  // whatever else switched on meanwhile
        Obj("videoTimelineMarker").SetActive(false);
        turnOff();
        ExpectIdle();
    }
}

TEST_F(Videos, TurnOffDuringAPortalTransitionLeavesTheSchedulersOtherRoutinesRunning) {
    auto other = RoutineScheduler::Run([]() -> Routine {
        while (true) co_await NextFrame{};
    }(), nullptr);
    clip->Clicked();
    Frames(2);
    // With this flag set, a turn-off ends only the screen's own playback. With it cleared, the
    // turn-off stops every scheduler routine, as the last lines show even for a screen that is
    // already idle.
    StereoVRHelper::transitioning = true;
    clip->TurnOffVideo();
    EXPECT_TRUE(RoutineScheduler::IsRunning(other));
    Seconds(2.5f);
    EXPECT_EQ(Steps("Earth"), 0) << "the screen's own playback ended with the turn-off";
    ExpectIdle();
    // The flag is static and outlives the test, so it has to be put back for the tests that run
    // after this one.
    StereoVRHelper::transitioning = false;
    clip->TurnOffVideo();
    EXPECT_FALSE(RoutineScheduler::IsRunning(other));
}

// A portal item below the video page: its marker hides and shows with the screens' markers.
class PortalStandIn : public InteractiveItem {
protected:
    // The hooks are empty because the test looks only at whether the item's child object is
    // switched on or off.
    void OnCreate() override {}
    void HoveringBehavior() override {}
    void EndHoveringBehavior() override {}
    void ClickedBehavior() override {}
};

TEST_F(Videos, PlayingHidesTheMarkersOfThePagesPortals) {
    Registry& registry = Registry::Get();
    if (!registry.Find("InteractiveVR")) registry.Class<PortalStandIn, InteractiveItem>("InteractiveVR");
    auto portal = GameObject::Create("Portal", Obj("videoPage").transform());
    auto outline = GameObject::Create("Outline", portal->transform());
    portal->Attach(registry.Find("InteractiveVR")->create());
    auto item = GameObject::Create("NotAPortal", Obj("videoPage").transform());
    auto itemMarker = GameObject::Create("Marker", item->transform());
    item->AddComponent<CountingInteractiveItem>();  // an item, but not of a portal's kind

    clip->Clicked();
    EXPECT_FALSE(outline->activeSelf());
    EXPECT_TRUE(itemMarker->activeSelf());
    clip->TurnOffVideo();
    EXPECT_TRUE(outline->activeSelf());
    // An inactive portal is left alone.
    portal->SetActive(false);
    clip->Clicked();
    // The outline was switched on by the turn-off above. Its own flag is read here, not its
    // parent's, so it stays true under the inactive portal unless the click touched it.
    EXPECT_TRUE(outline->activeSelf());
}

// ---------------------------------------------------------------- audio markers and buttons

class AudioAndButtons : public PageItems {
protected:
    void SetUp() override {
        PageItems::SetUp();
        Open("AudioPage");
        drum = Comp<InteractiveAudio>("audioDrum");
        bell = Comp<InteractiveAudio>("audioBell");
        red = Comp<InteractiveButton>("buttonRed");
        blue = Comp<InteractiveButton>("buttonBlue");
    }
    static bool MarkersShown() { return Active("audioDrumMarker") && Active("audioBellMarker"); }
    static bool MarkersHidden() { return !Active("audioDrumMarker") && !Active("audioBellMarker"); }
    Ref<InteractiveAudio> drum, bell;
    Ref<InteractiveButton> red, blue;
};

TEST_F(AudioAndButtons, MarkerBClickedWhileAPlaysStopsAThenPlaysB) {
    drum->Clicked();
    EXPECT_TRUE(drum->audioPlaying);
    EXPECT_TRUE(drum->IsTriggered());
    EXPECT_TRUE(AudioToolkit::IsPlaying("DrumSound"));
    EXPECT_TRUE(MarkersHidden());
    EXPECT_FALSE(Reticle()->isOn);
    Seconds(0.5f);
    // The drum is 0.5 s into its 1.5 s sound, so it is the click that silences it. The markers
    // must end up hidden, although stopping a sound normally shows them.
    bell->Clicked();
    EXPECT_FALSE(drum->audioPlaying);
    EXPECT_FALSE(AudioToolkit::IsPlaying("DrumSound"));
    EXPECT_TRUE(bell->audioPlaying);
    EXPECT_TRUE(AudioToolkit::IsPlaying("BellSound"));
    EXPECT_TRUE(MarkersHidden());
    bell->Clicked();  // again while it plays: nothing
    EXPECT_TRUE(bell->audioPlaying);
}

TEST_F(AudioAndButtons, SoundEndingOnItsOwnAllowsANewDwellUnlessTheMarkerIsStillLookedAt) {
    for (bool lookedAt : {false, true}) {
        SCOPED_TRACE(lookedAt);
        drum->Clicked();
        // The click was made directly and not by a dwell, so the test fills in the reticle's
        // memory of the last dwell by hand.
        Reticle()->previousGazeInteraction = Ref<IGazeInteraction>(drum.get());
        if (lookedAt) drum->Hovering();
        Seconds(1.6f);  // the 1.5 s sound has ended
        EXPECT_FALSE(drum->audioPlaying);
        EXPECT_FALSE(drum->IsTriggered());
        EXPECT_TRUE(MarkersShown());
        EXPECT_TRUE(Reticle()->isOn);
        // Not looked at, the memory is cleared and the marker can be dwelt on again. Still looked
        // at, it is kept; otherwise the gaze resting on the marker would start the same sound over
        // and over.
        EXPECT_EQ(Reticle()->previousGazeInteraction.IsNull(), !lookedAt);
        // Ends the hover so that the marker is not left in a hovered state.
        if (lookedAt) drum->EndHovering();
    }
}

TEST_F(AudioAndButtons, PressingAPressedButtonDoesNothingPressingAnotherReleasesTheFirst) {
    red->Clicked();
    EXPECT_TRUE(red->buttonPlaying);
    EXPECT_TRUE(red->IsTriggered());
    EXPECT_FALSE(Reticle()->isOn);
    // What the scene puts on a button may run routines on it; pressing it again leaves them be.
    auto routine = red->StartRoutine([]() -> Routine {
        while (true) co_await NextFrame{};
    }());
    red->Clicked();
    EXPECT_TRUE(red->buttonPlaying);
    EXPECT_TRUE(routine.IsRunning());
    EXPECT_FALSE(blue->buttonPlaying);
    blue->Clicked();
    EXPECT_FALSE(red->buttonPlaying);
    EXPECT_FALSE(red->IsTriggered());
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_TRUE(blue->buttonPlaying);
}

TEST_F(AudioAndButtons, ClickOnAnotherExperiencesItemResetsThisOneFirst) {
    drum->Clicked();
    // The button belongs to a different experience from the drum, so the two are not exclusive
    // within one experience; the click has to reset the other one. The bell's click below checks
    // the opposite direction.
    red->Clicked();
    EXPECT_FALSE(drum->audioPlaying);
    EXPECT_FALSE(AudioToolkit::IsPlaying("DrumSound"));
    EXPECT_TRUE(MarkersShown());
    EXPECT_TRUE(red->buttonPlaying);
    bell->Clicked();
    EXPECT_FALSE(red->buttonPlaying);
    EXPECT_TRUE(bell->audioPlaying);
}

TEST_F(AudioAndButtons, PageLostStopsTheSoundHidesEveryItemAndReleasesTheButtons) {
    // Each click resets the item before it: red stops the drum, bell releases red, blue stops the
    // bell. Only blue is still active when the page is lost.
    drum->Clicked();
    red->Clicked();
    bell->Clicked();
    blue->Clicked();
    ASSERT_TRUE(blue->buttonPlaying);
    Hide("AudioPage");
    Frames(1);
    EXPECT_FALSE(AudioToolkit::IsPlaying("BellSound"));
    EXPECT_FALSE(bell->audioPlaying);
    EXPECT_FALSE(blue->buttonPlaying);
    EXPECT_FALSE(blue->IsTriggered());
    for (const char* id : {"audioDrum", "audioBell", "buttonRed", "buttonBlue"}) EXPECT_FALSE(Active(id)) << id;
    EXPECT_FALSE(Reticle()->isOn);
}

// Every kind of item: hovered while its content runs, the reticle stays hidden and the last dwell is
// remembered; at the end of hover the reticle comes back, and only an idle item may be dwelt on again.
TEST_F(PageItems, HoverOfAnItemHidesTheReticleOnlyWhileItsContentRuns) {
    const std::pair<const char*, const char*> items[] = {
        {"AudioPage", "audioDrum"}, {"AudioPage", "buttonRed"}, {"ModelPage", "modelMoon"}, {"VideoPage", "videoTimeline"}};
    for (auto [page, id] : items) {
        SCOPED_TRACE(id);
        Open(page);
        // Looked up by the base type, so the same steps run for audio, button, model and video
        // items.
        auto item = Obj(id).GetComponent<InteractiveItem>();
        // The idle round must come first, because the click in the second round starts the content
        // and nothing stops it before the page is hidden.
        for (bool running : {false, true}) {
            if (running) item->Clicked();
            // The click has just hidden the reticle, so it is switched on again here; otherwise
            // the check after Hovering could not tell who hid it.
            Reticle()->ToggleOnOff(true);
            Reticle()->previousGazeInteraction = Ref<IGazeInteraction>(item.get());
            item->Hovering();
            EXPECT_EQ(Reticle()->isOn, !running);
            EXPECT_TRUE(item->isHovering);
            item->EndHovering();
            EXPECT_TRUE(Reticle()->isOn);
            // For an idle item the memory is cleared, so it can be dwelt on again. For a running
            // one it is kept, although the reticle is back in both cases.
            EXPECT_EQ(Reticle()->previousGazeInteraction.IsNull(), !running);
        }
        // Losing the page ends the running content, so the next item starts idle, even when it is
        // on the same page, as the drum and the red button are.
        Hide(page);
        Frames(1);
    }
}

}  // namespace
