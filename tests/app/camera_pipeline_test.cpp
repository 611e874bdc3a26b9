// One camera image pipeline: the camera texture, the tracker and the camera background read the same frame
// of a device, without copies; frames carry the camera's intrinsics.
#include <gtest/gtest.h>

#include "app/platform_set.h"
#include "capture/photo_booth.h"
#include "platform/core/camera_frame.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/webcam_texture.h"
#include "platform/tracker/camera_background.h"
#include "platform/tracker/tracker.h"
#include "platform/tracker/tracker_camera.h"
#include "support/app_fixture.h"

namespace arbook::testing {
namespace {

class CameraPipeline : public AppTest {};

TEST_F(CameraPipeline, TextureTrackerAndBackgroundShareOneFrameOfTheDevice) {
    TrackerCamera::Instance().UseDevice("Back Camera");
    ASSERT_TRUE(TrackerCamera::Instance().Start());
    auto texture = WebCamTexture::New("Back Camera");
    ASSERT_TRUE(texture->Play());
    auto background = GameObject::Create("bg")->AddComponent<CameraBackgroundBehaviour>();
    Frames(1);

    for (int frame = 0; frame < 2; ++frame) {
        auto state = Tracker::Instance().UpdateState();
        ASSERT_TRUE(state);
        background->UpdateFrame(*state);
        const CameraFrame& seen = texture->CurrentFrame();
        ASSERT_FALSE(seen.empty());
        // One buffer, not three copies.
        EXPECT_EQ(seen.pixels, state->image.pixels);
        EXPECT_EQ(background->texture()->pixels(), state->image.pixels);
        EXPECT_EQ(seen.index, state->image.index);
        EXPECT_EQ(seen.width(), 640);
        Frames(1);
    }
    // The gradient moves on every frame: a new buffer each frame, but never two in one frame.
    auto first = Tracker::Instance().UpdateState();
    auto again = Tracker::Instance().UpdateState();
    EXPECT_EQ(first->image.pixels, again->image.pixels);
}

// The camera chosen at start (a synthetic camera filming the pages, a video file) is the phone's one camera:
// the photo booth's live picture is the very frame the tracker looks at, frame after frame.
TEST_F(CameraPipeline, TheChosenCameraFeedsTheTrackerAndThePhotoBoothAlike) {
    const std::string content = ARBOOK_CONTENT_DIR;
    for (const std::string& description : {"synthetic:" + content + "/camera/ar_spine.json", content + "/video/Sample.mp4"}) {
        SCOPED_TRACE(description);
        app::PlatformOptions options;  // headless: the tracker keeps step with game time
        options.camera = description;
        auto bundle = app::BuildDesktopPlatform(options);
        ASSERT_TRUE(bundle->Ok()) << bundle->Error();
        bundle->Install();
        ASSERT_EQ(WebCamTexture::devices().size(), 1u);
        EXPECT_EQ(WebCamTexture::devices()[0].name, description);
        ASSERT_TRUE(TrackerCamera::Instance().Start());
        auto booth = GameObject::Create("Booth")->AddComponent<BetterPhotoBooth>();
        booth->webcamImage = GameObject::Create("Feed")->AddComponent<RawImage>();
        booth->OpenCamera(/*preferFrontFacing=*/true, {});  // the one camera there is, facing back
        ASSERT_TRUE(booth->wcTex && booth->wcTex->isPlaying());
        SharedPixels previous;
        for (int frame = 0; frame < 3; ++frame) {
            Frames(1);
            auto state = Tracker::Instance().UpdateState();
            ASSERT_TRUE(state);
            const CameraFrame& shown = booth->wcTex->CurrentFrame();
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.pixels, state->image.pixels);
            EXPECT_EQ(shown.index, state->image.index);
            EXPECT_NE(shown.pixels, previous);  // a new picture each frame, not a still
            previous = shown.pixels;
        }
        booth->CloseCamera();
        TrackerCamera::Instance().Reset();
    }
    app::PlatformOptions options;
    options.camera = content + "/video/none.mp4";
    auto bundle = app::BuildDesktopPlatform(options);
    EXPECT_FALSE(bundle->Ok());
    const std::string& error = bundle->Error();
    EXPECT_EQ(error, "--camera: no such video file \"" + content + "/video/none.mp4\"");
}

TEST_F(CameraPipeline, FramesCarryIntrinsicsAndABufferKnowsItsRows) {
    // A source that names no calibration of its own gets a 60-degree lens; the blank stand-in frames name none.
    struct UncalibratedSource : SyntheticTrackerFrames {
        UncalibratedSource() : SyntheticTrackerFrames(160, 120) {}
        CameraIntrinsics intrinsics() const override { return CameraSource::intrinsics(); }
    };
    EXPECT_FALSE(SyntheticTrackerFrames(160, 120).intrinsics().known());
    TrackerCamera::Instance().SetFrameSource(std::make_unique<UncalibratedSource>());
    ASSERT_TRUE(TrackerCamera::Instance().Start());
    auto state = Tracker::Instance().UpdateState();
    ASSERT_TRUE(state);
    const CameraIntrinsics& k = state->image.intrinsics;
    ASSERT_TRUE(k.known());
    EXPECT_NEAR(k.fy, 103.923f, 1e-3f);  // 60 degrees over 120 rows
    EXPECT_FLOAT_EQ(k.fx, k.fy);
    EXPECT_FLOAT_EQ(k.cx, 80);
    EXPECT_FLOAT_EQ(k.cy, 60);
    EXPECT_EQ(state->image.pixels->format(), PixelFormat::RGBA8);
    EXPECT_EQ(state->image.pixels->rowOrder(), RowOrder::TopDown);

    // Rows from the top in memory; RgbaAt counts from the bottom.
    auto px = PixelBuffer::Make(1, 2, PixelFormat::Gray8, RowOrder::TopDown, {10, 20});
    ASSERT_TRUE(px);
    EXPECT_EQ(px->RgbaAt(0, 0)[0], 20);
    EXPECT_EQ(px->RgbaAt(0, 1)[0], 10);
    EXPECT_EQ(px->RgbaAt(0, 1)[3], 255);
    EXPECT_FALSE(PixelBuffer::Make(2, 2, PixelFormat::RGBA8, RowOrder::TopDown, {1, 2, 3}));
    EXPECT_FALSE(PixelBuffer::Make(0, 2, PixelFormat::Gray8, RowOrder::TopDown, {}));
}

TEST_F(CameraPipeline, AnUnknownDeviceIsAClearErrorForTheTracker) {
    TrackerCamera::Instance().UseDevice("Periscope");
    EXPECT_FALSE(TrackerCamera::Instance().Start());
    EXPECT_EQ(Log::Count(LogLevel::Error, "The tracker camera cannot be started: its frame source did not open "
                                          "(no camera device \"Periscope\")"),
              1);
}

}  // namespace
}  // namespace arbook::testing
