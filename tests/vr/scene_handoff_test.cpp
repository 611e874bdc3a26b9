// What passes between scenes lives in one place: the classes' own names for the values reach it, and one
// call puts every value back to its start.
#include <gtest/gtest.h>

#include "ar/vr_experience.h"
#include "capture/region_capture.h"
#include "platform/core/asset.h"
#include "platform/render/texture.h"
#include "platform/video/video_clip.h"
#include "shell/menus.h"
#include "support/app_fixture.h"
#include "video360/video360_scene_manager.h"
#include "vr/gyro_controller.h"
#include "vr/lab_vr_data.h"
#include "vr/scene_handoff.h"
#include "vr/stereo_vr_helper.h"
#include "vr/xr_helper.h"
#include "worlds/lab_vr_experience.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class SceneHandoffTest : public AppTest {};

// Values go in through the classes' static names and are read from SceneHandoff, then after the
// reset they are read back through the class names, so the link is checked in both directions.
TEST_F(SceneHandoffTest, TheClassesNamesReachTheOnePlaceAndOneCallResetsEveryValue) {
    auto clip = AssetDatabase::Load<VideoClip>("video/Sample");
    auto lab = AssetDatabase::Load<LabVRData>("labdata/TestLab");
    // Stops the test if an asset fails to load: with null handles the pointer comparisons would
    // match null with null, and the null checks after the reset would prove nothing.
    ASSERT_TRUE(clip && lab);
    auto capture = Texture2D::New(4, 4, TextureFormat::RGBA32, false);

    // Written as the menus, the portals, the 360 page and the coloring page write them.
    XRHelper::SetViewingMode(ViewingMode::Mixed);
    StereoVRHelper::transitioning = true;
    InteractiveVR::labVideo = clip;
    LabVRExperience::labVRData = lab;
    Video360SceneManager::video = clip;
    // Like the other values written here, -45 differs from the 0 expected after the reset, so a
    // field that Reset misses shows up.
    GyroController::correctiveRotation = -45;
    RegionCapture::savedTexture = capture;
    MainMenuManager::fadeInOnStart = true;

    const SceneHandoff& h = SceneHandoff::Current();
    // The one SetViewingMode(Mixed) call accounts for both isStereo and mixedMode, while menuShown
    // is what MainMenuManager::fadeInOnStart wrote.
    EXPECT_TRUE(h.isStereo && h.mixedMode && h.transitioning && h.menuShown);
    // Comparing raw pointers demands the very same object, so an equal copy would fail.
    EXPECT_EQ(h.labVideo.get(), clip.get());
    EXPECT_EQ(h.labVRData.get(), lab.get());
    EXPECT_EQ(h.video360.get(), clip.get());
    EXPECT_EQ(h.correctiveRotation, -45);
    EXPECT_EQ(h.savedTexture.get(), capture.get());

    SceneHandoff::Reset();
    EXPECT_FALSE(XRHelper::IsStereo);
    EXPECT_FALSE(XRHelper::mixedMode);
    // With both flags cleared, the mode reads as FullScreen.
    EXPECT_EQ(XRHelper::CurrentViewingMode(), ViewingMode::FullScreen);
    EXPECT_FALSE(StereoVRHelper::transitioning);
    EXPECT_TRUE(InteractiveVR::labVideo.IsNull());
    EXPECT_TRUE(LabVRExperience::labVRData.IsNull());
    EXPECT_TRUE(Video360SceneManager::video.IsNull());
    EXPECT_EQ(GyroController::correctiveRotation, 0);
    EXPECT_TRUE(RegionCapture::savedTexture.IsNull());
    EXPECT_FALSE(MainMenuManager::fadeInOnStart);
}

}  // namespace
