// The coloring pages of the AR test scene: a click captures the drawing onto the model, which scales in and
// is recorded; the experience runs two frames after the pop-in and turns the page off once finished; a page
// lost during the pop-in hides item and model at once, yet the experience still runs when the tween ends.
#include <gtest/gtest.h>

#include "accounts/parent_data.h"
#include "capture/coloring_page.h"
#include "capture/region_capture.h"
#include "interaction/gaze_reticle.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/asset.h"
#include "platform/render/rendering.h"
#include "platform/render/recording_render_backend.h"
#include "support/ar_scene_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class ColoringPage : public ArSceneTest {
protected:
    void SetUp() override {
        ArSceneTest::SetUp();
        if (HasFatalFailure()) return;
        Pages().ShowPage("ColoringHouse", math::TRS({0, 0, 0.45f}, math::Euler(-90, 0, 0), Vec3(1)));
        Seconds(1.0f);  // found, intro over
        item = Comp<InteractiveColoringPage>("coloringHouseDrawing");
        model = &Obj("coloringHouseModel");
    }
    static int Steps() { return Log::Count(LogLevel::Warning, "Step \"1\" of \"Coloring\" not recorded", true); }
    Ref<InteractiveColoringPage> item;
    GameObject* model = nullptr;
};

TEST_F(ColoringPage, AClickCapturesTheDrawingOntoTheModelWhichScalesInAndTheStepIsRecorded) {
    ASSERT_TRUE(item->gameObject()->activeInHierarchy());
    ASSERT_TRUE(item->outline->activeSelf());
    auto capture = Comp<RegionCapture>("coloringHouseRegion");
    ASSERT_TRUE(capture->isInit);
    const Vec3 scale = model->transform()->localScale();
    item->Clicked();
    EXPECT_FALSE(item->outline->activeSelf());
    EXPECT_TRUE(model->activeSelf());
    EXPECT_EQ(model->transform()->localScale(), Vec3(0));
    EXPECT_TRUE(item->IsTriggered());
    EXPECT_EQ(Steps(), 1);
    EXPECT_FALSE(GazeReticle::instance()->isOn);
    Frames(3);
    // The capture is taken at the end of the click's frame: saved, and worn by every part of the model.
    ASSERT_TRUE(RegionCapture::savedTexture);
    EXPECT_EQ(RegionCapture::savedTexture->width(), 512);
    ASSERT_FALSE(capture->renderersToTarget.empty());
    for (const auto& r : capture->renderersToTarget)
        EXPECT_EQ(r->material()->mainTexture(), capture->renderTexture) << r->gameObject()->name;
    EXPECT_FALSE(capture->isRenderingTexture);
    EXPECT_FALSE(capture->renderCamera->enabled());
    // Scaled in over 1.25 s; two frames later the experience (SetFinished) runs and the page turns off.
    Seconds(1.3f);
    EXPECT_EQ(model->transform()->localScale(), scale);
    Frames(4);
    EXPECT_TRUE(item->finished);
    EXPECT_FALSE(item->gameObject()->activeSelf());
    EXPECT_TRUE(model->activeSelf());  // the model stays, wearing the colors
}

TEST_F(ColoringPage, LosingThePageDuringThePopInHidesAtOnceYetTheExperienceRunsWhenTheTweenEnds) {
    item->Clicked();
    Seconds(0.5f);
    Pages().HidePage("ColoringHouse");
    Frames(1);
    EXPECT_FALSE(item->gameObject()->activeSelf());
    EXPECT_FALSE(model->activeSelf());
    EXPECT_FALSE(item->IsTriggered());
    EXPECT_TRUE(item->outline->activeSelf());
    EXPECT_FALSE(item->finished);
    Seconds(1.0f);
    EXPECT_TRUE(item->finished);  // the scheduler's delayed experience ran after the tween
}

}  // namespace

namespace {

// Both models draw their capture through their lookup texture: their renderers' own materials, and what the
// recording backend hears of the AR camera's draw.
TEST_F(ColoringPage, TheModelsDrawTheCaptureThroughTheirLookups) {
    item->Clicked();
    Frames(3);
    auto capture = Comp<RegionCapture>("coloringHouseRegion");
    const Ref<Texture2D> lookup = AssetDatabase::Load<Texture2D>("images/lookups/House");
    ASSERT_TRUE(lookup);
    ASSERT_FALSE(capture->renderersToTarget.empty());
    for (const auto& r : capture->renderersToTarget) {
        const Ref<Material> m = r->material();
        EXPECT_EQ(m->shader->name, "AR/CaptureLookup") << r->gameObject()->name;
        EXPECT_EQ(m->GetTexture("_LookupTex"), Ref<Texture>(lookup)) << r->gameObject()->name;
        EXPECT_EQ(m->mainTexture(), capture->renderTexture) << r->gameObject()->name;
    }
    Obj("cam").transform()->SetRotation(math::Identity());  // the page and its model in view
    Frames(1);
    auto* recorder = dynamic_cast<RecordingRenderBackend*>(&Rendering::Backend());
    ASSERT_NE(recorder, nullptr);
    const DrawRecord* frame = recorder->LastOf("ARCamera");
    ASSERT_NE(frame, nullptr);
    int throughLookup = 0;
    for (const auto& drawn : frame->items) throughLookup += drawn.lookup == lookup->InstanceId() ? 1 : 0;
    EXPECT_EQ(throughLookup, static_cast<int>(capture->renderersToTarget.size()));
    // The rocket page names its own.
    EXPECT_EQ(Comp<CaptureReceiver>("coloringRocketModel")->lookupTexture,
              AssetDatabase::Load<Texture2D>("images/lookups/ColoringRocket"));
}

// The rocket page colors live: its region renders while the page is on, a click saves one capture and
// goes on rendering, a loss stops it.
TEST_F(ColoringPage, ALiveColoringPageRendersWhileOnAndStillSavesAClicksCapture) {
    Pages().HidePage("ColoringHouse");
    Pages().ShowPage("ColoringRocket", math::TRS({0, 0, 0.45f}, math::Euler(-90, 0, 0), Vec3(1)));
    Seconds(1.0f);
    auto capture = Comp<RegionCapture>("coloringRocketRegion");
    auto rocket = Comp<InteractiveColoringPage>("coloringRocketDrawing");
    ASSERT_TRUE(capture->isRenderingTexture);
    EXPECT_TRUE(capture->renderCamera->isActiveAndEnabled());
    EXPECT_FALSE(RegionCapture::savedTexture);
    rocket->Clicked();
    Frames(4);
    EXPECT_TRUE(RegionCapture::savedTexture);
    EXPECT_TRUE(capture->isRenderingTexture);  // live again after the single capture
    EXPECT_TRUE(capture->renderCamera->isActiveAndEnabled());
    // The shown rocket wears the live texture from the next tick on.
    Seconds(0.2f);
    ASSERT_FALSE(capture->renderersToTarget.empty());
    for (const auto& r : capture->renderersToTarget) EXPECT_EQ(r->material()->mainTexture(), capture->renderTexture);
    Pages().HidePage("ColoringRocket");
    Frames(2);
    EXPECT_FALSE(capture->isRenderingTexture);
    EXPECT_FALSE(capture->renderCamera->gameObject()->activeSelf());
}

}  // namespace
