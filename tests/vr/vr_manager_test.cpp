// The timeline-driven VR scene (content/scenes/VRTest.json): back button, timeline, restart and the way back.
#include <gtest/gtest.h>

#include "platform/audio/audio_toolkit.h"
#include "platform/timeline/timeline_player.h"
#include "vr/vr_back_button.h"
#include "vr/vr_manager.h"
#include "vr/xr_helper.h"
#include "vr_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class VrScene : public VrTest {
protected:
    // The VR test scene, its manager tuned before the first frame.
    Ref<VRManager> Load(float timeAfterVO = -1) {
        EXPECT_TRUE(Engine::Get().LoadSceneNow("VRTest"));
        auto m = Comp<VRManager>("manager");
        m->timeAfterVO = timeAfterVO;
        return m;
    }
    static int Starts() { return Log::Count(LogLevel::Info, "VR test scene started"); }
    static int Narrations() { return Log::Count(LogLevel::Info, "VR test scene: narration"); }
};

TEST_F(VrScene, TheTimelineStartsAfterItsDelayAndTheSceneStaysAtItsEnd) {
    auto m = Load(-1);
    Frames(1);
    EXPECT_TRUE(VrBackButton::instance->isShowing);
    EXPECT_TRUE(Obj("backButtonVisual").activeSelf());
    Seconds(0.38f);
    EXPECT_FALSE(m->director->isPlaying());  // timeBeforeVO 0.5
    Seconds(0.2f);
    EXPECT_TRUE(m->director->isPlaying());
    Seconds(8);  // the 4 s timeline and well after
    EXPECT_EQ(Narrations(), 1);
    EXPECT_EQ(Starts(), 1);
    EXPECT_EQ(Comp<VRManager>("manager").get(), m.get());  // never restarted
}

TEST_F(VrScene, ATimeAfterOfZeroStartsTheSceneOverAsSoonAsTheTimelineEnds) {
    auto m = Load(0);
    Seconds(4.45f);  // 0.5 s + 4 s of timeline: not over yet
    EXPECT_TRUE(m->director->isPlaying());
    Seconds(0.2f);
    EXPECT_FALSE(m->director->isPlaying());
    EXPECT_EQ(Starts(), 1);
    Seconds(0.5f);  // the fade-out, then the same scene again
    EXPECT_EQ(Starts(), 2);
    EXPECT_NE(Comp<VRManager>("manager").get(), m.get());
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "VRTest");
}

TEST_F(VrScene, WithoutATimelineOnlyTheBackButtonShows) {
    auto m = Load(0);
    Destroy(Comp<TimelinePlayer>("manager"));
    Seconds(8);
    EXPECT_TRUE(VrBackButton::instance->isShowing);
    EXPECT_FALSE(m->director);
    EXPECT_EQ(Starts(), 1);
    EXPECT_EQ(Narrations(), 0);
}

TEST_F(VrScene, TheBackActionFadesStopsTheSoundAndLoadsTheArScene) {
    AudioToolkit::OpenFromContent();
    auto m = Load(-1);
    Seconds(1);
    AudioToolkit::Play("SafariMusic");
    m->GoBack();
    Seconds(0.46f);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "VRTest");
    EXPECT_TRUE(Obj("backButton").activeSelf());
    Seconds(0.1f);  // the 0.5 s fade is over: out at once in full-screen mode
    EXPECT_FALSE(AudioToolkit::IsPlaying("SafariMusic"));
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "ARTest");
    EXPECT_TRUE(Log::Contains("Back from VR: \"ARTest\""));
}

TEST_F(VrScene, InMixedModeTheWayBackCountsDownAndIsNotCutShortByARestart) {
    XRHelper::SetViewingMode(ViewingMode::Mixed);
    auto m = Load(0);  // the timeline ends at 4.5 s, during the way back
    Seconds(1);
    m->GoBack();
    Seconds(0.5f);
    EXPECT_FALSE(Obj("backButton").activeSelf());
    EXPECT_TRUE(Obj("vrWarning").activeSelf());
    EXPECT_EQ(Comp<Text>("count1")->text, "7");
    Seconds(7.4f);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "VRTest");
    EXPECT_EQ(Starts(), 1);
    Seconds(0.2f);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "ARTest");
    EXPECT_EQ(Starts(), 1);
}

}  // namespace
