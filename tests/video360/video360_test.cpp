// The 360 video scene, the VR video room and the 360 video page of the content folder, run in process.
#include <gtest/gtest.h>


#include "ar/experience_control.h"
#include "interaction/gaze_reticle.h"
#include "interaction/reticle_interaction.h"
#include "platform/audio/audio_source.h"
#include "platform/core/transform.h"
#include "platform/ui/image.h"
#include "platform/video/video_player.h"
#include "support/vr_scene_fixture.h"
#include "video360/video360_scene_manager.h"
#include "video360/video_experience_360.h"
#include "video360/video_player_ui.h"
#include "video360/vr_video_control.h"
#include "vr/gyro_controller.h"
#include "vr/stereo_vr_helper.h"
#include "vr/xr_helper.h"
#include "platform/ui/text.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// ---- the 360 video scene ---------------------------------------------------------------------------

class Video360Scene : public VrSceneTest {
protected:
    // Hands the clip over in the manager's static field before the load, as a portal does, because
    // the scene starts with whatever is there. An empty name leaves the field as it stands.
    // ASSERT_TRUE compiles only in a function returning void, so the objects come back through the
    // members, which are to be read only after this call.
    void Enter(const std::string& clip) {
        if (!clip.empty()) Video360SceneManager::video = Clip(clip);
        ASSERT_TRUE(Load("360Video"));
        manager = Comp<Video360SceneManager>("manager360");
        player = Comp<VideoPlayer>("sphere360");
    }
    Ref<Video360SceneManager> manager;
    Ref<VideoPlayer> player;
};

// The waits add up around a clip that starts at about 0.5 s and ends at about 3.5 s: the checks
// fall at 1 s (playing), 3.4 s (not over yet) and 4.1 s (over, faded out and back).
TEST_F(Video360Scene, AVideoWatchedToItsEndSavesTheStagedStepAndLeadsBack) {
    Enter("Reef360");  // 3 s
    Seconds(1);        // the 0.5 s fade-in, then the clip
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->clip()->path, "video/Reef360");
    // About 2.9 s of the 3 s clip have run here, so a save at this point would mean that the step
    // counts before the video is over.
    Seconds(2.4f);
    EXPECT_EQ(Saves(), 0);
    Seconds(0.7f);  // the clip's end and the fade-out
    EXPECT_EQ(Saves(), 1);
    EXPECT_EQ(Scene(), "ARTest");
    EXPECT_EQ(Log::Count(LogLevel::Info, "Back from VR: \"ARTest\""), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "", true), 0);
}

TEST_F(Video360Scene, TheBackButtonLeavesWithoutSaving) {
    Enter("Reef360");
    Seconds(1.5f);
    // About 1 s into the 3 s clip. The flag and the stopped player are checked with no frame in
    // between, so both must change within the call itself.
    manager->BackAction();
    EXPECT_TRUE(manager->backBtnTriggered);
    EXPECT_FALSE(player->isPlaying());
    Seconds(0.6f);  // one fade-out and the way back
    EXPECT_EQ(Scene(), "ARTest");
    EXPECT_EQ(Saves(), 0);
}

// The scene never keeps the child: whatever keeps the clip from playing, one error (or none for the
// back button), no save, and the way back.
TEST_F(Video360Scene, AClipThatCannotPlayOrAPreparationLeftWithBackLeadsBack) {
    // An empty `error` means that no error at all may be logged; otherwise it is the full text of
    // the one error expected.
    struct Case {
        const char* name;
        std::string clip;
        bool refuse, inactivePlayer, pressBack;
        std::string error;
    };
    for (const Case& c : {Case{"no clip", "", false, false, false, "360 video scene: no clip was handed over"},
                          Case{"refused", "Reef360", true, false, false,
                               "Video clip \"video/Reef360\" cannot be played: no decoder for this test"},
                          Case{"back while preparing", "Reef360", false, true, true, ""}}) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once and runs TearDown after the body, so each case
        // tears down first and then sets up. That also puts the decoder factory back, which keeps
        // the refusal of the second case out of the third.
        TearDown();
        SetUp();
        // Must come before Enter: the refusing factory only reaches players that open their clip
        // after it is set.
        if (c.refuse) RefuseEveryClip();
        Enter(c.clip);
        // A player that is not active keeps its preparation waiting until it is.
        if (c.inactivePlayer) player->SetEnabled(false);
        // Longer than the 0.5 s fade-in, so the clip has been asked for by now. Only the waiting
        // preparation is certain to be still in the scene, which is why the scene is checked for
        // that case alone.
        Seconds(1);
        if (c.pressBack) {
            EXPECT_EQ(Scene(), "360Video");
            manager->BackAction();
        }
        Seconds(1);
        EXPECT_EQ(Scene(), "ARTest");
        EXPECT_EQ(Saves(), 0);
        // Counting all errors next to the exact text makes a second error with other words fail
        // the case too.
        EXPECT_EQ(Log::Count(LogLevel::Error, "", true), c.error.empty() ? 0 : 1);
        if (!c.error.empty()) {
            EXPECT_EQ(Log::Count(LogLevel::Error, c.error), 1);
        }
    }
}

// ---- the 360 video page -----------------------------------------------------------------------------

class Video360Page : public VrSceneTest {
protected:
    void SetUp() override {
        VrSceneTest::SetUp();
        ASSERT_TRUE(Load("ARTest"));
    }
    static Ref<VideoExperience360> Page() { return Comp<VideoExperience360>("video360Page"); }
};

TEST_F(Video360Page, OnlyASingleVideoOnAPageWithoutReticleStartsOnItsOwn) {
    // One row for each mix of one or two videos with and without reticle; `starts` is true for a
    // single row.
    struct Case {
        int videos;
        bool usesReticle;
        bool starts;
    };
    for (const Case c : {Case{1, false, true}, Case{1, true, false}, Case{2, false, false}, Case{2, true, false}}) {
        SCOPED_TRACE(std::to_string(c.videos) + (c.usesReticle ? " with reticle" : " without reticle"));
        TearDown();
        SetUp();
        auto page = Page();
        // Makes sure that the resize below only cuts the list or keeps it, and never pads it with
        // empty entries.
        ASSERT_EQ(page->interactiveVideo360.size(), 2u);
        page->interactiveVideo360.resize(c.videos);
        // Set before the page is turned on, since the choice to start is made inside
        // TurnOnExperience: `transitioning` is checked straight after it.
        Comp<ExperienceControl>("video360Page")->usesReticle = c.usesReticle;
        page->TurnOnExperience();
        EXPECT_EQ(StereoVRHelper::transitioning, c.starts);
        if (!c.starts) {
            EXPECT_TRUE(Obj("video360Savanna").activeSelf());
        }
        // More than the 5 s that the vortex and the fade take, so a page that should stay put has
        // had time to leave by mistake.
        Seconds(6);
        EXPECT_EQ(Scene(), c.starts ? "360Video" : "ARTest");
    }
}

TEST_F(Video360Page, TheSphereTurnsToTheClickedItemsRotationAndPlaysItsClip) {
    // Looks the sphere up on each call, as it belongs to the 360 scene, which is loaded twice
    // here. The angle comes back in the range 0 to 360, so a turn of -45 reads as 315.
    auto sphereYaw = [] { return math::ToEuler(Obj("sphere360").transform()->rotation()).y; };
    Show("Video360Page");
    Seconds(2.2f);  // the intro
    Comp<InteractiveVideo360>("video360Savanna")->Clicked();
    EXPECT_FALSE(Obj("video360Savanna").activeSelf());
    Seconds(5);  // the vortex and the fade
    ASSERT_EQ(Scene(), "360Video");
    EXPECT_NEAR(sphereYaw(), 90, 0.01f);
    Seconds(0.7f);
    EXPECT_EQ(Comp<VideoPlayer>("sphere360")->clip()->path, "video/Savanna360");
    Comp<Video360SceneManager>("manager360")->BackAction();
    Seconds(1);
    ASSERT_EQ(Scene(), "ARTest");

    Show("Video360Page");
    Seconds(0.5f);  // back on the page: no intro again
    // The second trip uses an item with another rotation in the same run, so anything kept from
    // the first shows up: a leftover gives 90, and -45 added to it gives 45.
    Comp<InteractiveVideo360>("video360Reef")->Clicked();
    Seconds(5);
    ASSERT_EQ(Scene(), "360Video");
    EXPECT_NEAR(sphereYaw(), 315, 0.01f);  // -45, not the previous item's 90
    Seconds(0.7f);
    EXPECT_EQ(Comp<VideoPlayer>("sphere360")->clip()->path, "video/Reef360");
}

TEST_F(Video360Page, InMixedModeTheHeadsetCountdownRunsBeforeThe360SceneLoads) {
    XRHelper::SetViewingMode(ViewingMode::Mixed);
    Show("Video360Page");
    Seconds(2.2f);
    Comp<InteractiveVideo360>("video360Reef")->Clicked();
    Seconds(5 + 0.5f + 2.1f);  // to black, the fade lifting, two seconds of the countdown
    EXPECT_EQ(Scene(), "ARTest");
    EXPECT_TRUE(Obj("video360Warning").activeSelf());
    EXPECT_EQ(Comp<Text>("video360Count1")->text, "5");
    EXPECT_TRUE(StereoVRHelper::transitioning);
    Seconds(5.5f);  // the rest of the countdown and the fade-out
    EXPECT_EQ(Scene(), "360Video");
    EXPECT_FALSE(StereoVRHelper::transitioning);
    // In mixed mode the item's rotation is read from the gyro controller, as the plain signed -45
    // and not as 315.
    EXPECT_NEAR(GyroController::correctiveRotation, -45, 1e-4f);
}

TEST_F(Video360Page, AnItemWithoutARecorderStagesNothing) {
    // Staged first so that the empty name at the end proves that the click cleared it. Left in
    // place, the "Lab" step would still be staged while another video is watched.
    RecordProgressAssist::instance->SetupRecordProgress("ScienceBook", "Lab", "1");  // an earlier trip's step
    Show("Video360Page");
    Seconds(2.2f);
    Engine::Get().Destroy(Obj("video360Reef").GetComponent<RecordProgress>().get());
    Frames(1);
    Comp<InteractiveVideo360>("video360Reef")->Clicked();
    EXPECT_EQ(Log::Count(LogLevel::Warning, "360 video \"Reef\" has no RecordProgress: no step is staged"), 1);
    EXPECT_EQ(RecordProgressAssist::instance->floatingRecorder->expName, "");
}

// ---- the VR video room ------------------------------------------------------------------------------

class VideoRoom : public VrSceneTest {
protected:
    void SetUp() override {
        VrSceneTest::SetUp();
        ASSERT_TRUE(Load("VRVideoRoom"));
        Frames(1);
        room = Comp<VRVideoControl>("room");
        first = Comp<VRVideo>("roomScreen1");
        second = Comp<VRVideo>("roomScreen2");
    }
    // Clicks through the screen's reticle interaction, so the link from there to the screen is
    // tested along with the choice.
    static void Choose(const Ref<VRVideo>& screen) { screen->reticleInteraction->Clicked(); }
    Ref<VRVideoControl> room;
    Ref<VRVideo> first, second;
};

TEST_F(VideoRoom, TheRoomFindsItsScreensAndCameraAndLoopsItsSound) {
    ASSERT_EQ(room->videoArray.size(), 2u);
    EXPECT_EQ(first->master.get(), room.get());
    EXPECT_EQ(room->mainCamera.get(), StereoVRHelper::Instance->mainCamera.get());
    auto sound = Comp<AudioSource>("room");
    EXPECT_FALSE(sound->isPlaying());  // the loop's delay first
    Seconds(1.1f);
    EXPECT_TRUE(sound->isPlaying());
}

TEST_F(VideoRoom, ASecondScreenStopsTheFirstAndAFinishedScreenCanBeChosenAgain) {
    Choose(first);
    Frames(3);
    EXPECT_TRUE(first->videoPlaying);
    EXPECT_TRUE(first->video->isPlaying());
    Choose(second);
    EXPECT_EQ(Log::Count(LogLevel::Info, "Screen1is playing: True"), 1);
    // The second of these lines comes from choosing the second screen itself, which plays right
    // afterwards: the line tells the state before the choice takes effect.
    EXPECT_EQ(Log::Count(LogLevel::Info, "Screen2is playing: False"), 2);  // also when the first was chosen
    EXPECT_FALSE(first->videoPlaying);
    EXPECT_FALSE(first->video->isPlaying());
    EXPECT_TRUE(second->videoPlaying);
    // `videoPlaying` changes with the choice, while the player is given a few frames to start;
    // stopping, checked above, needs none.
    Frames(3);
    EXPECT_TRUE(second->video->isPlaying());
    EXPECT_FALSE(first->video->isPlaying());

    // Turned off by hand, so that finding it on below shows that the clip's end did it.
    GazeReticle::instance()->ToggleOnOff(false);
    Seconds(3.1f);  // the second clip (3 s) ends
    EXPECT_FALSE(second->videoPlaying);
    EXPECT_FALSE(second->video->isPlaying());
    EXPECT_TRUE(GazeReticle::instance()->isOn);
    // Works only if the end of the clip has left the screen ready to be chosen, not still marked
    // as playing.
    Choose(second);
    Frames(3);
    EXPECT_TRUE(second->video->isPlaying());
}

TEST_F(VideoRoom, TheBackButtonStopsTheScreensAndLeadsBack) {
    Choose(first);
    Frames(3);
    room->BackAction();
    Seconds(0.6f);
    EXPECT_EQ(Scene(), "ARTest");
    EXPECT_EQ(Log::Count(LogLevel::Info, "Screen1is playing: True"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Info, "Back from VR: \"ARTest\""), 1);
}

TEST_F(VideoRoom, TheWelcomePanelShowsItsVideoOnceAndThenRaisesItsEvent) {
    auto ui = Comp<VideoPlayerUI>("roomWelcome");
    auto image = Comp<RawImage>("roomWelcome");
    Frames(3);
    EXPECT_TRUE(image->enabled());
    // Compares the pointers: the panel must show the player's own texture, not a copy of it.
    EXPECT_EQ(image->texture.get(), ui->videoPlayer->externalTexture().get());
    Seconds(2.1f);  // the 2 s clip
    EXPECT_FALSE(image->enabled());
    EXPECT_EQ(Log::Count(LogLevel::Info, "Video room: welcome played"), 1);
}

}  // namespace
