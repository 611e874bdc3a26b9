// The waiting text's dots, the page background sound and the page-group glue on the space page scene.
#include <gtest/gtest.h>

#include "ar/experience_control.h"
#include "ar/counting_page_experience.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/ui/text.h"
#include "shell/looping_backgound_audio.h"
#include "shell/text_with_animated_dots.h"
#include "support/app_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using Waiting = AppTest;

TEST_F(Waiting, DotsAdvanceEveryQuarterSecondAndAnEmptyTextShowsOnlyDots) {
    // The empty base checks that the dots stand alone, with no leading text. Each pass builds its
    // own label and destroys it at the end, so the second base starts again from no dots.
    for (const std::string base : {"Loading", ""}) {
        auto go = GameObject::Create("Label");
        auto text = go->AddComponent<Text>();
        auto dots = go->AddComponent<TextWithAnimatedDots>();
        dots->baseText = base;
        ASSERT_EQ(dots->textUI.get(), text.get());
        Frames(1, 0.05f);  // Start shows the first state
        // Five frames of 0.05 s make the quarter second between states. The list runs past three
        // dots to show the wrap back to none, and each state is checked before time moves on.
        for (const char* d : {"", ".", "..", "...", "", "."}) {
            EXPECT_EQ(text->text, base + d);
            Frames(5, 0.05f);
        }
        Destroy(go.get());
        Frames(1);
    }
}

class PageSound : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The base set-up must come first, since it sets the content folder and registers the
        // types; the sounds are opened before the scene that plays them is loaded.
        AudioToolkit::OpenFromContent();
        ASSERT_TRUE(Engine::Get().LoadSceneNow("SpaceAR"));
        Frames(1);
    }
    void TearDown() override {
        AudioToolkit::Close();
        AppTest::TearDown();
    }
};

TEST_F(PageSound, LosingThePageFadesTheSoundOutAndFindingItAgainDoesNotRestartIt) {
    Hide("SpacePage");  // lost while nothing plays: no effect
    Frames(2);
    EXPECT_FALSE(AudioToolkit::IsPlaying("Space"));
    Show("SpacePage");
    Seconds(1);  // the intro's event at 0.5 s plays the sound
    ASSERT_TRUE(AudioToolkit::IsPlaying("Space"));
    Seconds(1.5f);  // the intro has ended
    Hide("SpacePage");
    // At 0.02 s a frame this is 40 frames, still inside the fade; the next 0.4 s brings the total
    // to 1.2 s, past its end.
    Seconds(0.8f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Space")) << "fading out over one second";
    Seconds(0.4f);
    EXPECT_FALSE(AudioToolkit::IsPlaying("Space"));
    Show("SpacePage");
    Seconds(3);
    EXPECT_FALSE(AudioToolkit::IsPlaying("Space")) << "the intro was seen: no scene event plays it again";
    // A direct call still plays the sound, so the silence above comes from nothing having asked
    // for it.
    Comp<LoopingBackgoundAudio>("spaceSound")->PlayAudio();
    Frames(1);
    EXPECT_TRUE(AudioToolkit::IsPlaying("Space"));
}

TEST_F(PageSound, TheGroupGlueForwardsTheEdgesAndFocusStopsTheSound) {
    Show("SpacePage");
    Frames(2);
    EXPECT_EQ(ExperienceControl::currentController.get(), Comp<ExperienceControl>("sunGroup").get());
    // The counts may already be above zero here, so the checks below ask only for growth.
    const int lostA = Comp<CountingPageExperience>("planetsA")->lostCount;
    const int lostB = Comp<CountingPageExperience>("planetsB")->lostCount;
    Seconds(2.5f);
    EXPECT_TRUE(Comp<CountingPageExperience>("sunGroup")->isOn);
    Hide("SpacePage");
    Frames(2);
    EXPECT_FALSE(Comp<CountingPageExperience>("sunGroup")->isOn);
    EXPECT_GT(Comp<CountingPageExperience>("planetsA")->lostCount, lostA) << "managerControl reached every child";
    EXPECT_GT(Comp<CountingPageExperience>("planetsB")->lostCount, lostB);

    // Started directly, so the focus check does not depend on the hidden page or its intro.
    AudioToolkit::Play("Space");
    Engine::Get().SetFocused(false);
    // The log is read before any frame runs: the focus change is reported within the SetFocused
    // call, while the silence is checked a frame later.
    EXPECT_TRUE(Log::Contains("Focus False"));
    Frames(1);
    EXPECT_FALSE(AudioToolkit::IsPlaying("Space"));
}

}  // namespace
