// Camera devices and camera textures from the synthetic source.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/render/webcam_texture.h"
#include "platform/render/texture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using CameraDevicesTest = DeviceTest;

TEST_F(CameraDevicesTest, DevicesComeFromTheScriptWithTheirFacing) {
    // Before any script action there are two devices, the one facing away first. Other code that
    // opens a camera without a name gets the first in this list.
    auto start = WebCamTexture::devices();
    ASSERT_EQ(start.size(), 2u);
    EXPECT_FALSE(start[0].isFrontFacing);
    EXPECT_TRUE(start[1].isFrontFacing);

    std::string e;
    // The action replaces the whole list: afterwards there are three devices, not five. "front"
    // may be left out and then counts as false, as for "Rear" and "Wide".
    ASSERT_TRUE(RunAction({{"do", "camera_devices"},
                           {"devices", {{{"name", "Rear"}}, {{"name", "Selfie"}, {"front", true}}, {{"name", "Wide"}}}}},
                          e))
        << e;
    auto list = WebCamTexture::devices();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].name, "Selfie");
    EXPECT_TRUE(list[1].isFrontFacing);
    EXPECT_FALSE(list[2].isFrontFacing);
    // `json::array()` is needed for an empty list, since a bare `{}` would not produce an array.
    ASSERT_TRUE(RunAction({{"do", "camera_devices"}, {"devices", nlohmann::json::array()}}, e)) << e;
    EXPECT_TRUE(WebCamTexture::devices().empty());
    auto tex = WebCamTexture::New();
    // Creating a texture works without any device; only playing it fails, with false and one
    // error.
    EXPECT_FALSE(tex->Play());
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cannot play a camera texture: there is no camera device"), 1);
}

TEST_F(CameraDevicesTest, ATexturePlaysTheDevicesPictureWithItsOrientation) {
    auto page = Texture2D::New(2, 2);
    page->SetPixel(0, 0, Color::Red());
    page->SetPixel(1, 1, Color::Blue());
    // The picture is stored under its type and name, so that the device's "image" entry below can
    // find it. This has to happen before the texture plays.
    AssetDatabase::Put(typeid(Texture2D), "images/page", std::static_pointer_cast<Asset>(page.Owner()));
    std::string e;
    ASSERT_TRUE(RunAction({{"do", "camera_devices"},
                           {"devices", {{{"name", "Front"}, {"front", true}, {"width", 640}, {"height", 480},
                                         {"rotation", 90}, {"mirrored", true}, {"image", "images/page"}}}}},
                          e))
        << e;
    auto tex = WebCamTexture::New("Front");
    EXPECT_EQ(tex->width(), 16);  // nothing known before it plays
    ASSERT_TRUE(tex->Play());
    EXPECT_TRUE(tex->isPlaying());
    EXPECT_EQ(tex->width(), 640);
    EXPECT_EQ(tex->height(), 480);
    EXPECT_EQ(tex->videoRotationAngle(), 90);
    EXPECT_TRUE(tex->videoVerticallyMirrored());
    // Playing makes the size and orientation known at once, but a new picture is reported only
    // after the next frame.
    EXPECT_FALSE(tex->didUpdateThisFrame());
    Frames(1);
    EXPECT_TRUE(tex->didUpdateThisFrame());
    // The picture is scaled to the camera's size.
    EXPECT_EQ(tex->GetPixels32().size(), 640u * 480u);
    // The 2 by 2 page is stretched to 640 by 480, so its pixel (0,0) lands in one corner and (1,1)
    // in the opposite one. They are neither turned nor flipped, although the device reports 90
    // degrees and mirroring: the orientation is passed on for the user of the texture to apply.
    EXPECT_EQ(tex->GetPixel(0, 0), Color::Red());
    EXPECT_EQ(tex->GetPixel(639, 479), Color::Blue());
    tex->Stop();
    EXPECT_FALSE(tex->isPlaying());
    Frames(1);
    EXPECT_FALSE(tex->didUpdateThisFrame());
    // Stopping also drops the picture, so the last frame cannot be read afterwards.
    EXPECT_TRUE(tex->GetPixels32().empty());

    auto unknown = WebCamTexture::New("Back");
    // A name that matches no device is an error; it does not fall back to "Front", the only device
    // present.
    EXPECT_FALSE(unknown->Play());
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cannot play a camera texture: no camera device \"Back\""), 1);
}

TEST_F(CameraDevicesTest, TheGradientChangesFromFrameToFrame) {
    auto tex = WebCamTexture::New();  // the first device
    ASSERT_TRUE(tex->Play());
    const Color32 first = tex->GetPixels32()[0];
    // Within one frame the blue part is the same at both pixels, while red has reached 255 at this
    // index. Blue can therefore serve below to tell one frame from the next.
    EXPECT_EQ(tex->GetPixels32()[639], (Color32{255, 0, first.b, 255}));
    Frames(1);
    EXPECT_NE(tex->GetPixels32()[0].b, first.b);
    // The index is 1 after a single frame, so reading the pixels several times before it did not
    // advance the picture.
    EXPECT_EQ(tex->frameIndex(), 1);
}

}  // namespace
