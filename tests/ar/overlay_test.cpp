// The AR overlay controls: back button, choice buttons and particle manager, on the AR test scene.
#include <gtest/gtest.h>

#include "ar/ar_back_button_anchor.h"
#include "ar/ar_buttons.h"
#include "ar/ar_choice_button_anchor.h"
#include "ar/experience_control.h"
#include "ar/particle_manager.h"
#include "ar/counting_page_experience.h"
#include "interaction/gaze_reticle.h"
#include "platform/timeline/timeline_player.h"
#include "support/app_fixture.h"
#include "platform/ui/image.h"
#include "vr/screen_fade.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Starts each test in the loaded AR scene with its fade-in over. The tests then drive pages with
// Show and Hide and call the controls' Clicked, Hovering and EndHovering directly, so no dwell has
// to be timed.
class Overlay : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a scene that
        // did not load.
        ASSERT_TRUE(Engine::Get().LoadSceneNow("ARTest"));
        Obj("cam").transform()->SetRotation(math::Euler(0, 180, 0));  // gaze away from the pages
        Seconds(0.6f);  // past the scene's own fade-in
    }
    static Ref<GazeReticle> Reticle() { return GazeReticle::instance(); }
};

TEST_F(Overlay, FoundPageCarriesTheBackButtonAndParticlesLostParksThem) {
    Show("Page1", {0.1f, 0, 0.5f});
    Frames(1);
    auto anchor = ARBackButtonAnchor::Instance;
    EXPECT_TRUE(anchor->gameObject()->activeSelf());
    EXPECT_EQ(anchor->CurrentExperience.get(), Comp<ExperienceControl>("p1").get());
    EXPECT_NEAR(glm::length(anchor->transform()->position() - Vec3(0.1f, 0, 0.5f)), 0, 1e-5);
    EXPECT_TRUE(ParticleManager::Instance->gameObject()->activeSelf());
    Hide("Page1");
    Frames(1);
    EXPECT_FALSE(anchor->gameObject()->activeSelf());
    EXPECT_TRUE(anchor->CurrentExperience.IsNull());
    // Compared exactly, unlike the placement above: a parked anchor sits at the origin itself,
    // with no rounding to allow for.
    EXPECT_EQ(anchor->transform()->position(), Vec3(0));
    EXPECT_FALSE(ParticleManager::Instance->gameObject()->activeSelf());
    // Parking twice is harmless.
    Log::Clear();
    // Hide has already parked both, so these are repeat calls; the log was cleared just before so
    // that an entry from them would show.
    anchor->DisconnectFromExperience();
    ParticleManager::Instance->DisconnectFromExperience();
    anchor->DisconnectFromExperience();
    ParticleManager::Instance->DisconnectFromExperience();
    EXPECT_FALSE(anchor->gameObject()->activeSelf());
    EXPECT_FALSE(ParticleManager::Instance->gameObject()->activeSelf());
    EXPECT_EQ(ParticleManager::Instance->transform()->position(), Vec3(0));
    EXPECT_TRUE(Log::Entries().empty());
}

TEST_F(Overlay, SecondAnchorAndParticleManagerRemoveThemselves) {
    auto a = GameObject::Create("anchor2")->AddComponent<ARBackButtonAnchor>();
    auto p = GameObject::Create("particles2")->AddComponent<ParticleManager>();
    // Checked with no frame in between: the duplicate is already gone when AddComponent returns,
    // and Instance still points to the scene's own component.
    EXPECT_FALSE(a);
    EXPECT_FALSE(p);
    EXPECT_EQ(ARBackButtonAnchor::Instance.get(), Comp<ARBackButtonAnchor>("backAnchor").get());
    EXPECT_EQ(ParticleManager::Instance.get(), Comp<ParticleManager>("particles").get());
}

TEST_F(Overlay, SkipOptionOffersBothButtonsAndTheyPlayOrSkip) {
    Show("Page2");
    Frames(1);
    EXPECT_TRUE(Obj("p2play").activeSelf());
    EXPECT_TRUE(Obj("p2skip").activeSelf());
    // While the choice is on offer the intro waits; finding the page does not start it.
    EXPECT_FALSE(Comp<TimelinePlayer>("p2")->isPlaying());
    EXPECT_EQ(Comp<ARChoiceButtonAnchor>("p2skip")->curExp.get(), Comp<ExperienceControl>("p2").get());
    // Play: the intro runs; after it the choice is offered again.
    Comp<ARChoiceButton>("p2playbtn")->Clicked();
    // The click hides the buttons at once, while the timeline is checked a frame later.
    EXPECT_FALSE(Obj("p2play").activeSelf());
    Frames(1);
    EXPECT_TRUE(Comp<TimelinePlayer>("p2")->isPlaying());
    Seconds(2.1f);
    EXPECT_TRUE(Obj("p2play").activeSelf());
    // An intro run through the play button leaves IntroPlayed false; the skip below sets it.
    EXPECT_FALSE(Comp<ExperienceControl>("p2")->IntroPlayed());
    // Skip: experiences on and the page's item clicked.
    Comp<ARChoiceButton>("p2skipbtn")->Clicked();
    // No frame runs after the click, so the skip does all of its work inside Clicked.
    EXPECT_TRUE(Comp<ExperienceControl>("p2")->IntroPlayed());
    EXPECT_TRUE(Comp<CountingPageExperience>("p2")->isOn);
    EXPECT_EQ(Comp<CountingInteractiveItem>("p2item")->clickCount, 1);
    EXPECT_FALSE(Obj("p2skip").activeSelf());
}

TEST_F(Overlay, EndOfHoverKeepsTheReticleOnlyForARunningPageThatUsesIt) {
    // Choice button of a page whose intro has not been played: hidden even though the page uses the reticle.
    Show("Page2");
    Frames(1);
    auto choice = Comp<ARChoiceButton>("p2skipbtn");
    choice->Hovering();
    EXPECT_TRUE(Reticle()->isOn);
    choice->EndHovering();
    EXPECT_FALSE(Reticle()->isOn);
    // Back button while the page's experiences run with the reticle: it stays.
    Hide("Page2");
    Show("Page1");
    Frames(1);
    Seconds(3.1f);
    // The kept reticle depends on a finished intro, so the test stops here if 3.1 s did not get
    // past it.
    ASSERT_TRUE(Comp<ExperienceControl>("p1")->IntroPlayed());
    auto back = Comp<ARBackButton>("backButton");
    back->Hovering();
    back->EndHovering();
    EXPECT_TRUE(Reticle()->isOn);
    // Only this flag changes between the two hovers, so the different outcome comes from it alone.
    Comp<ExperienceControl>("p1")->usesReticle = false;
    back->Hovering();
    back->EndHovering();
    EXPECT_FALSE(Reticle()->isOn);
}

TEST_F(Overlay, BackButtonClearsTheControllerFadesThenLoads) {
    Show("Page1");
    Frames(1);
    // Without a controller set beforehand, the null check after the click would pass even if the
    // click cleared nothing.
    ASSERT_FALSE(ExperienceControl::currentController.IsNull());
    Comp<ARBackButton>("backButton")->Clicked();
    EXPECT_TRUE(ExperienceControl::currentController.IsNull());
    EXPECT_TRUE(Obj("overlay").activeSelf());
    Frames(24);
    // The old scene stays active through 24 frames of fading; the 25th brings the menu.
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "ARTest");
    Frames(1);  // the fade ends; the load comes at the end of this frame
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "Menu");
}

TEST_F(Overlay, TransitionEffectTakesFourPointFourSecondsPlusTheFade) {
    Show("Page1");
    Frames(1);
    int done = 0;
    // Counting the calls, rather than setting a flag, also catches a callback that runs twice.
    ParticleManager::Instance->TransitionEffect([&] { ++done; });
    Transform* effect = Obj("transition").transform();
    EXPECT_TRUE(effect->gameObject()->activeSelf());
    Seconds(1.4f);
    EXPECT_NEAR(effect->localScale().x, 0.2f, 1e-4);
    Seconds(3.0f);
    EXPECT_NEAR(effect->localScale().x, 20.0f, 1e-3);
    // At 1.4 + 3.0 = 4.4 s the effect has reached full size, but the callback still waits for the
    // fade.
    EXPECT_EQ(done, 0);
    Seconds(0.48f);
    // 4.4 + 0.48 = 4.88 s is just short of the fade's end; the next 0.04 s reaches 4.92 s and
    // crosses it.
    EXPECT_EQ(done, 0);
    Seconds(0.04f);
    EXPECT_EQ(done, 1);
    // The screen is fully covered once the callback has run, so whatever it starts is hidden from
    // view.
    EXPECT_EQ(ScreenFade::Instance->fadeImage->GetColor().a, 1);
}

}  // namespace
