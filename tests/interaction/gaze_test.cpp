// The gaze pointer and the dwell click, on the AR test scene's first page once its intro has played.
#include <gtest/gtest.h>

#include "ar/counting_page_experience.h"
#include "interaction/gaze_raycast.h"
#include "interaction/gaze_reticle.h"
#include "interaction/reticle_interaction.h"
#include "ar/ar_buttons.h"
#include "platform/physics/physics.h"
#include "platform/ui/image.h"
#include "support/app_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Each test starts with the page's item out, the camera turned away and the counters untouched, so
// the hover and click counts it checks come from its own gazes.
class Gaze : public AppTest {
protected:
    // The camera is turned away before the page is shown; otherwise the 3.2 s of intro could
    // already hover or click the item, and the tests compare absolute counts.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(Engine::Get().LoadSceneNow("ARTest"));
        LookAway();
        Frames(1);
        Show("Page1");
        Seconds(3.2f);  // intro over: the item is out
        item = Comp<CountingInteractiveItem>("p1item");
        ASSERT_TRUE(item->gameObject()->activeInHierarchy());
        reticle = GazeReticle::instance();
        fill = Comp<Image>("fill");
    }
    // Turns the camera without running a frame, so the gaze reacts only at the next Frames or
    // Seconds call.
    static void LookAt(const std::string& id) {
        Obj("cam").transform()->LookAt(Obj(id).transform()->position());
    }
    static void LookAway() { Obj("cam").transform()->SetRotation(math::Euler(0, 180, 0)); }
    Ref<CountingInteractiveItem> item;
    Ref<GazeReticle> reticle;
    Ref<Image> fill;
};

// The hover needs two frames in a row on the item; after that the fill takes about 1 s, so 0.5 s
// later it stands near one half.
TEST_F(Gaze, HoverStartsOnTheSecondFrameAndALongDwellClicksOnce) {
    LookAt("p1item");
    Frames(1);
    EXPECT_EQ(item->hoverCount, 0);  // first frame of the hit: not yet
    Frames(1);
    EXPECT_EQ(item->hoverCount, 1);
    EXPECT_TRUE(item->isHovering);
    Seconds(0.5f);
    EXPECT_GT(fill->fillAmount(), 0.4f);
    EXPECT_LT(fill->fillAmount(), 0.6f);
    Seconds(2.5f);  // far longer than the 1 s fill
    // Three seconds of gaze would be time for nearly three fills, yet only one click may come: the
    // item is remembered as the previous interaction until the gaze leaves it.
    EXPECT_EQ(item->clickCount, 1);
    EXPECT_EQ(fill->fillAmount(), 0);
    EXPECT_FALSE(reticle->isTweening);
    EXPECT_TRUE(reticle->previousGazeInteraction == Ref<IGazeInteraction>(item.get()));
    // Leaving and coming back allows the next click.
    LookAway();
    Frames(1);
    EXPECT_EQ(item->endHoverCount, 1);
    LookAt("p1item");
    // 1.2 s covers the frames before the hover starts plus the 1 s fill.
    Seconds(1.2f);
    EXPECT_EQ(item->clickCount, 2);
}

TEST_F(Gaze, LeavingHalfWayResetsTheFill) {
    LookAt("p1item");
    Seconds(0.5f);
    EXPECT_GT(fill->fillAmount(), 0);
    LookAway();
    Frames(1);
    EXPECT_EQ(fill->fillAmount(), 0);
    // Two seconds is longer than a whole fill, so one that kept running after the gaze left would
    // show up as a click.
    Seconds(2);
    EXPECT_EQ(item->clickCount, 0);
}

TEST_F(Gaze, ATriggeredItemIsHoveredButNeverFilled) {
    item->SetIsTriggered(true);
    LookAt("p1item");
    Seconds(2);
    EXPECT_GT(item->hoverCount, 50);  // every frame of the hover
    EXPECT_EQ(fill->fillAmount(), 0);
    EXPECT_EQ(item->clickCount, 0);
}

TEST_F(Gaze, SwitchingFromOneObjectToAnotherHoversTheNewOneAFrameLater) {
    // The back button hangs above the page.
    LookAt("p1item");
    Frames(2);
    ASSERT_TRUE(reticle->gazeInteraction == Ref<IGazeInteraction>(item.get()));
    LookAt("backButton");
    Frames(1);
    // The old hover ends in the very frame the ray leaves it, while the new one needs its second
    // frame, so for one frame nothing is gazed at.
    EXPECT_EQ(item->endHoverCount, 1);
    EXPECT_TRUE(reticle->gazeInteraction.IsNull());
    Frames(1);
    EXPECT_EQ(reticle->gazeInteraction.get(), Comp<ARBackButton>("backButton").get());
}

TEST_F(Gaze, TheReticleHiddenStillClicks) {
    // Only the visual is switched off; the gaze and its fill must go on working without it.
    reticle->ToggleOnOff(false);
    EXPECT_FALSE(Obj("reticleVisual").activeSelf());
    LookAt("p1item");
    Seconds(1.3f);
    EXPECT_EQ(item->clickCount, 1);
}

TEST_F(Gaze, AColliderWithoutAPointableEndsTheHover) {
    LookAt("p1item");
    Frames(2);
    // Put a bare collider in front of the item.
    auto wall = GameObject::Create("wall");
    wall->transform()->SetPosition({0, 0, 0.25f});
    wall->AddComponent<BoxCollider>()->size = {1, 1, 0.01f};
    Frames(1);
    EXPECT_EQ(item->endHoverCount, 1);
    EXPECT_TRUE(reticle->gazeInteraction.IsNull());
}

TEST_F(Gaze, ReticleInteractionRunsItsActionAndHidesTheReticle) {
    auto button = GameObject::Create("vrButton");
    button->transform()->SetPosition({0, 0, 0.3f});
    button->AddComponent<BoxCollider>()->size = {0.05f, 0.05f, 0.01f};
    auto action = button->AddComponent<ReticleInteraction>();
    int clicks = 0;
    action->SetClickAction([&] { ++clicks; });
    Frames(1);
    LookAt("p1item");  // straight through the button, which is nearer
    Frames(2);
    EXPECT_TRUE(reticle->isOn);
    Seconds(1.2f);
    EXPECT_EQ(clicks, 1);
    LookAway();
    Frames(1);
    // The reticle is checked as on during the hover and as off one frame after the gaze has left;
    // its state straight after the click is not pinned here.
    EXPECT_FALSE(reticle->isOn);
}

}  // namespace
