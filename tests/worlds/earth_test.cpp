// The Earth world (content/scenes/EarthVR.json): the timeline and the way out after it or through the back
// button; and the globe page's popups.
#include <gtest/gtest.h>

#include "platform/timeline/timeline_player.h"
#include "platform/ui/image.h"
#include "vr/screen_fade.h"
#include "vr/vr_back_button.h"
#include "world_fixture.h"
#include "worlds/earth_vr.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// The scene's fade takes 0.5 s to lift, then the back button shows; timeBeforeVO is 1 s, the timeline 10 s.
class Earth : public WorldTest {
protected:
    // Sets the wait after the load but before the first frame, so the scene's routine runs with it
    // from the start. A negative value keeps the scene open once the timeline is over; zero or
    // more leaves after that many seconds.
    Ref<EarthVR> LoadEarth(float timeAfterVO) {
        Load("EarthVR");
        auto e = Comp<EarthVR>("earth");
        e->timeAfterVO = timeAfterVO;
        Frames(1);
        return e;
    }
    static float Alpha() { return ScreenFade::Instance->fadeImage->GetColor().a; }
};

// The first checks sit just on either side of each step: 0.44 s and 0.54 s around the button at
// 0.5 s, then 1.54 s just after the timeline starts at 1.5 s.
TEST_F(Earth, TheSceneWaitsForTheFadeInPlaysItsTimelineAndLeavesAfterIt) {
    auto e = LoadEarth(1);
    Seconds(0.44f);
    EXPECT_FALSE(VrBackButton::instance->isShowing);
    Seconds(0.1f);
    EXPECT_TRUE(VrBackButton::instance->isShowing);
    EXPECT_FALSE(e->director->isPlaying());
    Seconds(1.0f);
    EXPECT_TRUE(e->director->isPlaying());
    Seconds(0.3f);
    EXPECT_TRUE(AudioToolkit::IsPlaying("EarthAmbiance")) << "bound to the timeline's event";
    // The timeline ends at 11.5 s, the second after it at 12.5 s, then the 0.5 s fade.
    const float took = UntilSceneChanges(20);
    // 1.86 s is what has already passed: 0.44 + 0.1 + 1.0 + 0.3, plus the frame in LoadEarth. The
    // total is 1.5 + 10 + 1 + 0.5 = 13 s.
    EXPECT_NEAR(took + 1.86f, 13.0f, 0.1f);
    EXPECT_EQ(Scene(), "ARTest");
    EXPECT_EQ(Log::Count(LogLevel::Info, "Back from VR: \"ARTest\""), 1);
}

TEST_F(Earth, TheBackButtonLeavesWhileTheTimelinePlaysEvenWhenTheSceneWouldStayOpen) {
    auto e = LoadEarth(-1);
    Seconds(3);
    ASSERT_TRUE(e->director->isPlaying());
    // Stopping the director ends the routine's wait for the timeline, and the -1 that would have
    // kept the scene open becomes 0, so the routine goes on to its fade without a pause.
    e->GoBack();
    EXPECT_FALSE(e->director->isPlaying());
    EXPECT_EQ(e->timeAfterVO, 0);
    EXPECT_NEAR(UntilSceneChanges(3), 0.55f, 0.1f);  // the fade-out, through the routine's way out
    EXPECT_EQ(Scene(), "ARTest");
    EXPECT_FALSE(AudioToolkit::IsPlaying("EarthAmbiance"));
}

TEST_F(Earth, ABackDuringTheWaitBeforeTheTimelineLeavesWhenTheTimelineHasPlayedUnderTheBlackScreen) {
    auto e = LoadEarth(-1);
    Seconds(0.8f);  // the button shows at 0.5 s, the timeline starts at 1.5 s
    ASSERT_TRUE(VrBackButton::instance->isShowing);
    // Nothing is playing yet at 0.8 s, so there is no timeline to stop. The screen goes black
    // while the routine carries on and still starts the timeline at 1.5 s.
    e->GoBack();
    Seconds(1.0f);
    EXPECT_TRUE(e->director->isPlaying());
    EXPECT_EQ(Alpha(), 1);
    EXPECT_EQ(Scene(), "EarthVR");
    const float took = UntilSceneChanges(15);  // the timeline's 10 s from 1.5 s, then the 0.5 s fade
    // 0.8 + 1.0 s have passed before the count. The way out comes at 1.5 + 10 + 0.5 = 12 s, with
    // no wait added after the timeline.
    EXPECT_NEAR(took + 1.8f, 12.0f, 0.1f);
    EXPECT_EQ(Scene(), "ARTest");
}

TEST_F(Earth, ASceneKeptOpenAfterItsTimelineStillLeavesThroughTheBackButton) {
    auto e = LoadEarth(-1);
    // Well past the timeline's end at 11.5 s, so a scene that left by itself would be gone by now.
    Seconds(15);
    EXPECT_FALSE(e->director->isPlaying());
    EXPECT_EQ(Scene(), "EarthVR");
    EXPECT_TRUE(VrBackButton::instance->isShowing);
    e->GoBack();
    EXPECT_GT(UntilSceneChanges(2), 0);
    EXPECT_EQ(Scene(), "ARTest");
}

// ---- the globe page's popups ----

class Globe : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        auto page = GameObject::Create("Globe");
        popup = page->AddComponent<GlobeEnvironmentPopup>();
        popup->natureParent = Group("Nature", 2);
        popup->animalParent = Group("Animals", 3);
    }
    // Children start hidden, so Shown counts from zero. Their uneven scale of (2, 3, 4) makes a
    // pop that ends at a plain scale of 1 fail the test.
    static Ref<Transform> Group(const std::string& name, int children) {
        auto parent = GameObject::Create(name);
        for (int i = 0; i < children; ++i) {
            auto child = GameObject::Create(name + std::to_string(i), parent->transform());
            child->transform()->SetLocalScale({2, 3, 4});
            child->SetActive(false);
        }
        return parent->transform();
    }
    // Adds up activeSelf, which is the child's own switch and doesn't depend on whether the parent
    // is active.
    static int Shown(const Ref<Transform>& parent) {
        int n = 0;
        for (int i = 0; i < parent->childCount(); ++i) n += parent->GetChild(i)->gameObject()->activeSelf();
        return n;
    }
    Ref<GlobeEnvironmentPopup> popup;
};

TEST_F(Globe, NaturePopsInAtOnceWithOnePopAndGrowsBackToItsScale) {
    popup->ShowNature();
    EXPECT_EQ(Shown(popup->natureParent), 2);
    EXPECT_EQ(popup->natureParent->GetChild(0)->localScale(), Vec3(0, 0, 0));
    EXPECT_TRUE(AudioToolkit::IsPlaying("Pop"));
    Seconds(0.5f);
    // Halfway through, the children are smaller than their real scale. If the second call took
    // that size as its goal, they would stay too small.
    popup->ShowNature();  // again while popping: it still ends at its own scale
    Seconds(1.1f);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(popup->natureParent->GetChild(i)->localScale(), Vec3(2, 3, 4));
}

TEST_F(Globe, AnimalsComeOneAfterAnotherAndWithNoDelayOnePerFrame) {
    popup->animalDelayTime = 0.5f;
    popup->ShowAnimals();
    EXPECT_EQ(Shown(popup->animalParent), 0);
    // The delay also comes before the first animal: they appear at 0.5, 1.0 and 1.5 s, so one is
    // out at 0.52 s and all three at 1.52 s.
    Seconds(0.52f);
    EXPECT_EQ(Shown(popup->animalParent), 1);
    EXPECT_TRUE(popup->animalParent->GetChild(0)->gameObject()->activeSelf());
    EXPECT_TRUE(AudioToolkit::IsPlaying("Pop"));
    Seconds(1.0f);
    EXPECT_EQ(Shown(popup->animalParent), 3);

    // Hides the three animals again, so the second run counts from zero.
    popup->TrackingLost();
    popup->animalDelayTime = 0;
    popup->ShowAnimals();
    for (int frame = 1; frame <= 3; ++frame) {
        Frames(1);
        EXPECT_EQ(Shown(popup->animalParent), frame);
    }
}

TEST_F(Globe, AnimalsWithoutChildrenDoNothingAndPlayNoSound) {
    popup->animalParent = Group("Empty", 0);
    popup->animalDelayTime = 0;
    popup->ShowAnimals();
    Seconds(0.5f);
    EXPECT_FALSE(AudioToolkit::IsPlaying("Pop"));
}

TEST_F(Globe, ALostPageHidesEverythingAndStopsTheAnimalsOnTheirWay) {
    popup->animalDelayTime = 0.5f;
    popup->ShowNature();
    popup->ShowAnimals();
    // One animal is out at 0.5 s and the next is due at 1.0 s. The 2 s after the loss run past
    // both remaining turns, so a routine left running would show up.
    Seconds(0.6f);
    ASSERT_EQ(Shown(popup->animalParent), 1);
    popup->TrackingLost();
    EXPECT_EQ(Shown(popup->natureParent), 0);
    EXPECT_EQ(Shown(popup->animalParent), 0);
    Seconds(2.0f);
    EXPECT_EQ(Shown(popup->animalParent), 0);
    popup->TrackingFound();  // does nothing
    EXPECT_EQ(Shown(popup->natureParent), 0);
}

}  // namespace
