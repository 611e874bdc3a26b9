// The cave world (content/scenes/CaveVR.json): drips, stalactites growing on the timeline's marks, the
// restart after the timeline, and a way back that stops only the restart.
#include <gtest/gtest.h>

#include "platform/audio/audio_mixer.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/timeline/timeline_player.h"
#include "vr/xr_helper.h"
#include "world_fixture.h"
#include "worlds/cave_vr.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class Cave : public WorldTest {
protected:
    // The cave, its restart pause set before the first frame; without its timeline when `narrated` is false.
    Ref<CaveVRExperience> LoadCave(float timeAfterVO, bool narrated = true) {
        Load("CaveVR");
        auto cave = Comp<CaveVRExperience>("cave");
        cave->timeAfterVO = timeAfterVO;
        if (!narrated) {
            Destroy(cave->director);
            cave->director.Reset();
        }
        Frames(1);
        return cave;
    }
    static float ScaleY(const Ref<CaveVRStalactite>& s) { return s->scaleAnchor->transform()->localScale().y; }
    static int Starts() { return Log::Count(LogLevel::Info, "Cave world started"); }
};

TEST_F(Cave, TheStalactitesAreFoundInOrderAndStartFlatWithTheirDripsAtTheTip) {
    auto cave = LoadCave(-1);
    ASSERT_EQ(cave->caveVRStalactites.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        auto s = cave->caveVRStalactites[i];
        EXPECT_EQ(s->gameObject()->name, "Stalactite" + std::to_string(i + 1));
        EXPECT_EQ(ScaleY(s), 0);
        EXPECT_EQ(s->scaleAnchor->transform()->localScale().x, 1);
        EXPECT_EQ(s->dripParticleSystem->transform()->position(), s->particleSystemAnchor->position());
    }
    EXPECT_TRUE(AudioToolkit::IsPlaying("CaveMusic"));
    EXPECT_TRUE(AudioToolkit::IsPlaying("DripLoop"));
    EXPECT_TRUE(cave->director->isPlaying());
}

TEST_F(Cave, TheTimelineStartsTheDripsAndDropsHittingTheFloorSoundWhereTheyFell) {
    auto cave = LoadCave(-1);
    auto first = cave->caveVRStalactites[0];
    Seconds(1.9f);
    EXPECT_FALSE(first->dripParticleSystem->isPlaying());
    Seconds(0.2f);  // the mark at 2 s
    for (auto& s : cave->caveVRStalactites) {
        EXPECT_TRUE(s->dripParticleSystem->isPlaying());
        EXPECT_TRUE(s->dripParticleSystem->transform()->GetChild(0)->gameObject()->GetComponent<ParticleSystem>()->isPlaying())
            << "its child systems drip too";
    }
    EXPECT_FALSE(AudioToolkit::IsPlaying("DripSingle"));
    Seconds(1.5f);  // the first drops have fallen to the floor
    EXPECT_TRUE(AudioToolkit::IsPlaying("DripSingle"));
    // Each sounds where its drop came from: at one of the drips.
    for (const AudioVoice& v : AudioMixer::Get().voices()) {
        if (v.item != "DripSingle") continue;
        EXPECT_TRUE(v.positional);
        bool atADrip = false;
        for (auto& s : cave->caveVRStalactites) atADrip |= v.position == s->dripParticleSystem->transform()->position();
        EXPECT_TRUE(atADrip) << v.position.x << " " << v.position.y << " " << v.position.z;
    }
}

TEST_F(Cave, GrowingTwiceRunsBothSequencesAndEveryStalactiteEndsAtFullLength) {
    auto cave = LoadCave(-1, /*narrated=*/false);
    cave->GrowStalactite();
    cave->GrowStalactite();
    Seconds(0.3f);
    for (auto& s : cave->caveVRStalactites) EXPECT_EQ(ScaleY(s), 0) << "each waits at least 0.35 s";
    Seconds(2.0f);
    EXPECT_GT(ScaleY(cave->caveVRStalactites[0]), 0);
    Seconds(10.0f);  // four waits of at most 1.5 s and growths of at most 6 s
    for (auto& s : cave->caveVRStalactites) {
        SCOPED_TRACE(s->gameObject()->name);
        EXPECT_EQ(ScaleY(s), 1);
        EXPECT_FALSE(s->twinkleEffect->gameObject()->activeSelf());
        const Vec3 tip = s->particleSystemAnchor->position();
        EXPECT_EQ(s->twinkleEffect->position(), tip);
        EXPECT_EQ(s->dripParticleSystem->transform()->position(), tip);
    }
}

struct RestartCase {
    float timeAfterVO;
    float at;  // seconds after the first frame
    int starts;
};

class CaveRestart : public Cave, public ::testing::WithParamInterface<RestartCase> {};

// The 12 s timeline ends 12 s after the first frame; then the pause, a 0.5 s fade and the scene again.
TEST_P(CaveRestart, AfterTheTimelineTheSceneStartsOverOnlyWithAPauseOfZeroOrMore) {
    const RestartCase c = GetParam();
    auto cave = LoadCave(c.timeAfterVO);
    Seconds(c.at);
    EXPECT_EQ(Starts(), c.starts);
    EXPECT_EQ(Scene(), "CaveVR");
    EXPECT_EQ(Comp<CaveVRExperience>("cave").get() == cave.get(), c.starts == 1);
}

INSTANTIATE_TEST_SUITE_P(Pauses, CaveRestart,
                         ::testing::Values(RestartCase{-1, 30, 1}, RestartCase{0, 12.3f, 1}, RestartCase{0, 12.8f, 2},
                                           RestartCase{3, 15.3f, 1}, RestartCase{3, 15.8f, 2}));

TEST_F(Cave, TheBackActionStopsOnlyTheRestartLoopAndGrowingGoesOnOnTheWayOut) {
    XRHelper::SetViewingMode(ViewingMode::Mixed);  // the way out counts down for 7 s
    auto cave = LoadCave(0);
    cave->GrowStalactite();
    const RoutineHandle loop = cave->loop;
    ASSERT_TRUE(RoutineScheduler::IsRunning(loop));
    cave->GoBack();
    EXPECT_FALSE(RoutineScheduler::IsRunning(loop));
    EXPECT_FALSE(cave->director->isPlaying());
    Seconds(7.0f);
    EXPECT_EQ(Scene(), "CaveVR");
    int grown = 0;
    for (auto& s : cave->caveVRStalactites) grown += ScaleY(s) > 0;
    EXPECT_GE(grown, 2) << "the growth sequence went on during the fade and the countdown";
    EXPECT_GT(UntilSceneChanges(2), 0);
    EXPECT_EQ(Scene(), "ARTest");
    EXPECT_EQ(Starts(), 1) << "never started over";
    EXPECT_FALSE(AudioToolkit::IsPlaying("CaveMusic"));
}

}  // namespace
