// The lab scenes of the content folder: the lab video scene (LabVRExperience) and the timeline-then-video
// scene (UpdateVideo), run in process.
#include <gtest/gtest.h>

#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/video/video_player.h"
#include "support/vr_scene_fixture.h"
#include "ar/vr_experience.h"
#include "worlds/lab_update_video.h"
#include "worlds/lab_vr_experience.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class LabScene : public VrSceneTest {
protected:
    void SetUp() override {
        VrSceneTest::SetUp();
        // The lab portal handed over the test experiment (a 2 s clip).
        LabVRExperience::labVRData = AssetDatabase::Load<LabVRData>("labdata/TestLab");
        ASSERT_TRUE(Load("LabVR"));
        lab = Comp<LabVRExperience>("lab");
        player = Comp<VideoPlayer>("labScreen");
    }
    Ref<LabVRExperience> lab;
    Ref<VideoPlayer> player;
};

TEST_F(LabScene, AVideoWatchedToItsEndRecordsOnceAndReturns) {
    EXPECT_EQ(player->clip()->path, "video/Sample");  // the experiment's clip, not the scene's own
    Seconds(2);  // 1.2 s, then the 0.5 s fade-in
    EXPECT_TRUE(player->isPlaying());
    Seconds(2);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(Saves(), 0) << "not before the fade-out has ended";
    Seconds(1);
    EXPECT_EQ(Saves(), 1);
    EXPECT_EQ(Scene(), "ARTest");
    EXPECT_EQ(Log::Count(LogLevel::Info, "Back from VR: \"ARTest\""), 1);
    Seconds(3);
    EXPECT_EQ(Saves(), 1);
}

TEST_F(LabScene, TheBackButtonReturnsWithoutRecordingDuringAndBeforePlayback) {
    struct Case {
        float pressAt;
        bool videoStarted;
    };
    for (const Case c : {Case{2.5f, true}, Case{0.5f, false}, Case{1.5f, false}}) {
        SCOPED_TRACE(c.pressAt);
        TearDown();
        SetUp();
        Seconds(c.pressAt);
        EXPECT_EQ(player->isPlaying(), c.videoStarted);
        lab->BackAction();
        EXPECT_FALSE(player->isPlaying());
        Seconds(1.5f);  // the back action's fade, and (after playback) the end path's fade
        EXPECT_EQ(Scene(), "ARTest");
        EXPECT_EQ(Saves(), 0);
        EXPECT_EQ(Log::Count(LogLevel::Info, "Back from VR: \"ARTest\""), 1);
    }
}

TEST_F(LabScene, WithoutAClipTheSceneFadesInAndLeadsBack) {
    LabVRExperience::labVRData.Reset();
    ASSERT_TRUE(Load("LabVR"));
    Comp<VideoPlayer>("labScreen")->SetClip({});
    Seconds(3);
    EXPECT_EQ(Scene(), "ARTest");
    EXPECT_EQ(Saves(), 1);
}

TEST_F(LabScene, TheScreenTurnsTowardTheCamera) {
    Frames(2);
    auto screen = Obj("labScreen").transform();
    Vec3 toCamera = math::Normalize(Camera::main()->transform()->position() - screen->position());
    Vec3 facing = screen->rotation() * Vec3(0, 0, 1);
    EXPECT_NEAR(glm::dot(facing, toCamera), 1.0f, 1e-4f);
}

class LabTimelineScene : public VrSceneTest {
protected:
    void SetUp() override {
        VrSceneTest::SetUp();
        InteractiveVR::labVideo = Clip("Sample");
        ASSERT_TRUE(Load("LabTimelineVR"));
        script = Comp<UpdateVideo>("labTimeline");
        player = Comp<VideoPlayer>("labTimelineScreen");
    }
    Ref<UpdateVideo> script;
    Ref<VideoPlayer> player;
};

TEST_F(LabTimelineScene, RecordsWhenTheVideoStartsAfterTheTimelineAndStays) {
    Frames(1);
    EXPECT_EQ(player->clip()->path, "video/Sample");  // the portal's clip, not the scene's own
    // 0.5 s before the fade-in, 0.5 s fade, then the 2 s timeline.
    Seconds(2.8f);
    EXPECT_EQ(Log::Count(LogLevel::Info, "Lab: welcome to the lab"), 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(Saves(), 0);
    Seconds(0.4f);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(Saves(), 1);
    Seconds(5);  // the video ends; only the back button leaves
    EXPECT_EQ(Scene(), "LabTimelineVR");
    EXPECT_EQ(Saves(), 1);
}

TEST_F(LabTimelineScene, TheBackButtonDuringTheTimelineLeavesWithoutRecording) {
    Seconds(1.5f);
    script->BackAction();
    Seconds(3);
    EXPECT_EQ(Scene(), "ARTest");
    EXPECT_EQ(Saves(), 0);
}

TEST_F(LabTimelineScene, AnInactivePlayerIsWaitedForFrameByFrame) {
    Seconds(2.5f);  // the timeline plays
    Obj("labTimelineScreen").SetActive(false);
    Seconds(1.5f);
    EXPECT_EQ(Saves(), 0);
    Obj("labTimelineScreen").SetActive(true);
    Frames(3);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(Saves(), 1);
}

}  // namespace
