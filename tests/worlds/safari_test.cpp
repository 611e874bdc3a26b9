// The safari world (content/scenes/SafariVR.json): one animal at a time, its sounds and animations, the
// binoculars, and the way back.
#include <gtest/gtest.h>

#include "interaction/reticle_interaction.h"
#include "platform/animation/animation.h"
#include "vr/xr_helper.h"
#include "world_fixture.h"
#include "worlds/safari_vr.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class Safari : public WorldTest {
protected:
    // The frame after the load lets the scene start its music and idle animations, which the tests
    // take as their starting point.
    void SetUp() override {
        WorldTest::SetUp();
        Load("SafariVR");
        Frames(1);
    }
    // Fires the click directly, so no gaze time passes and the times in the tests count from this
    // call.
    static void Gaze(const std::string& animal) { Comp<ReticleInteraction>(animal)->Clicked(); }
    static Ref<Animation> Anim(const std::string& animal) { return Comp<Animation>(animal); }
    // Gives 0 for a clip that is missing or switched off, whatever weight its state still holds,
    // so 0 means that the clip has no part in the pose.
    static float Weight(const std::string& animal, const std::string& clip) {
        const AnimationState* s = Anim(animal)->GetState(clip);
        return s && s->enabled ? s->weight : 0;
    }
    static Ref<SafariVRAnimal> Current() { return SafariVRAnimal::currentSafariVRAnimal; }
};

// Seen from the click, the call comes at 0.5 s, the narration at 1.0 s, and the release when the 4
// s line ends at 5.0 s.
TEST_F(Safari, AnAnimalCallsThenTheNarratorSpeaksAndItIsReleasedWhenTheLineEnds) {
    EXPECT_TRUE(AudioToolkit::IsPlaying("SafariMusic"));
    EXPECT_TRUE(Anim("elephant")->IsPlaying("AnimalIdle"));
    Gaze("elephant");
    EXPECT_EQ(Current().get(), Comp<SafariVRAnimal>("elephant").get());
    Seconds(0.44f);
    EXPECT_FALSE(AudioToolkit::IsPlaying("ElephantCall"));
    Seconds(0.1f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("ElephantCall"));
    EXPECT_FALSE(AudioToolkit::IsPlaying("ElephantNarration"));
    Seconds(0.5f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("ElephantNarration"));
    Gaze("elephant");  // the current animal again: nothing starts over
    // A restart would fade the trumpet in from 0 again, as it does after the release further down,
    // so a full weight shows that the second click was ignored.
    EXPECT_EQ(Weight("elephant", "ElephantTrumpet"), 1);
    Seconds(1.0f);  // 2.04 s: the 2.5 s trumpet cross-fades into the stomp from 2.0 s on
    EXPECT_GT(Weight("elephant", "ElephantStomp"), 0);
    EXPECT_LT(Weight("elephant", "ElephantTrumpet"), 1);
    Seconds(2.8f);  // 4.84 s: the 4 s line started at 1 s is still on
    EXPECT_TRUE(Current());
    // 5.14 s, just past the end of the line.
    Seconds(0.3f);
    EXPECT_FALSE(Current());
    EXPECT_FALSE(AudioToolkit::IsPlaying("ElephantNarration"));
    EXPECT_EQ(Weight("elephant", "AnimalIdle"), 1);
    EXPECT_FALSE(Anim("elephant")->IsPlaying("ElephantStomp"));
    Gaze("elephant");  // released: the whole sequence again
    EXPECT_EQ(Weight("elephant", "ElephantTrumpet"), 0);
    Seconds(0.6f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("ElephantCall"));
}

TEST_F(Safari, ASecondAnimalSilencesTheFirstWithinHalfASecondAndReturnsItToIdle) {
    Gaze("elephant");
    Seconds(1.5f);  // calling and narrating, trumpeting
    ASSERT_TRUE(AudioToolkit::IsPlaying("ElephantNarration"));
    // Choosing another animal takes over at once: the lion is current before the elephant's sounds
    // have faded.
    Gaze("lion");
    EXPECT_EQ(Current().get(), Comp<SafariVRAnimal>("lion").get());
    EXPECT_TRUE(AudioToolkit::IsPlaying("ElephantNarration"));  // fading, not cut
    Seconds(0.5f);
    EXPECT_FALSE(AudioToolkit::IsPlaying("ElephantCall"));
    EXPECT_FALSE(AudioToolkit::IsPlaying("ElephantNarration"));
    EXPECT_EQ(Weight("elephant", "AnimalIdle"), 1);
    EXPECT_FALSE(Anim("elephant")->IsPlaying("ElephantTrumpet"));
    EXPECT_TRUE(AudioToolkit::IsPlaying("LionRoar"));
    Seconds(0.3f);  // 2.3 s: its routines stopped, so the stomp due at 2.0 s never came
    EXPECT_FALSE(Anim("elephant")->IsPlaying("ElephantStomp"));
    EXPECT_EQ(Weight("elephant", "AnimalIdle"), 1);
    // 2.5 s after the lion was chosen, so its narration has been on since 1.0 s and nothing has
    // brought the elephant's back.
    Seconds(1.7f);
    EXPECT_FALSE(AudioToolkit::IsPlaying("ElephantNarration"));
    EXPECT_TRUE(AudioToolkit::IsPlaying("LionNarration"));
}

TEST_F(Safari, AnAnimalWithoutActiveClipsGoesStraightBackToIdleAndStillPlaysItsSounds) {
    // Emptied before the click, since the click is what starts the clips.
    Comp<SafariVRAnimal>("giraffe")->activeAnimationClips.clear();
    Gaze("giraffe");
    EXPECT_TRUE(Anim("giraffe")->IsPlaying("AnimalIdle"));
    EXPECT_FALSE(Anim("giraffe")->IsPlaying("GiraffeStretch"));
    Seconds(0.54f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("GiraffeCall"));
    Seconds(0.5f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("GiraffeNarration"));
    EXPECT_EQ(Weight("giraffe", "AnimalIdle"), 1);
}

// The cross-fade takes 0.5 s and starts that long before a clip ends. For a 0.3 s clip that moment
// is 0.3 - 0.5 = -0.2 s, already past, so both clips play right after the click.
TEST_F(Safari, AClipShorterThanTheCrossFadeHandsOverToTheNextAtOnce) {
    Gaze("giraffe");  // its 0.3 s blink, then its stretch
    EXPECT_TRUE(Anim("giraffe")->IsPlaying("GiraffeBlink"));
    EXPECT_TRUE(Anim("giraffe")->IsPlaying("GiraffeStretch"));
    Seconds(0.5f);
    EXPECT_FALSE(Anim("giraffe")->IsPlaying("GiraffeBlink"));
    EXPECT_EQ(Weight("giraffe", "GiraffeStretch"), 1);
}

TEST_F(Safari, TheBackActionFadesTheSoundAndTheScreenAndLeadsToTheArScene) {
    Gaze("elephant");
    // By now the call and the narration have both started, so the way back has three sounds to
    // fade.
    Seconds(1.2f);
    Comp<SafariVRExperience>("safari")->GoBack();
    // Still inside the 0.5 s fade, so the scene must not have changed yet.
    Seconds(0.4f);
    EXPECT_EQ(Scene(), "SafariVR");
    EXPECT_TRUE(AudioToolkit::IsPlaying("SafariMusic"));  // fading with the screen
    EXPECT_GT(UntilSceneChanges(1), 0);
    EXPECT_EQ(Scene(), "ARTest");
    for (const char* item : {"SafariMusic", "ElephantCall", "ElephantNarration"})
        EXPECT_FALSE(AudioToolkit::IsPlaying(item)) << item;
    EXPECT_TRUE(Log::Contains("Back from VR: \"ARTest\""));
}

// Built on WorldTest and not on Safari, whose SetUp would load the scene before the test could
// choose a viewing mode.
class SafariModes : public WorldTest, public ::testing::WithParamInterface<ViewingMode> {};

TEST_P(SafariModes, TheBinocularsFrameOnlyAPlainScreen) {
    // The mode has to be set before the load: the binoculars are checked right after it, without a
    // frame in between.
    XRHelper::SetViewingMode(GetParam());
    Load("SafariVR");
    EXPECT_EQ(Obj("binoculars").activeSelf(), GetParam() == ViewingMode::FullScreen);
}

// One run for each mode; the binoculars are expected in the first and hidden in the other two.
INSTANTIATE_TEST_SUITE_P(Modes, SafariModes,
                         ::testing::Values(ViewingMode::FullScreen, ViewingMode::Headset, ViewingMode::Mixed));

}  // namespace
