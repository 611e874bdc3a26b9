// The photo booth's saved picture on the real renderer: the feed drawn as the booth lays it out, so a front
// camera's photo is mirrored and a camera that reports a turn gives an upright photo, not a sideways one.
#include <gtest/gtest.h>

#include "capture/photo_booth.h"
#include "gl_app_test.h"
#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/device/camera_devices.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using PhotoBoothPicture = GlAppTest;

// The synthetic camera's gradient grows red along the sensor's rows and green up its columns.
struct Slope {
    int red, green;  // how the channel changes from the first sample to the second: -1, 0 or +1
};

int Sign(int d) { return d > 24 ? 1 : d < -24 ? -1 : 0; }

TEST_F(PhotoBoothPicture, TheFrontCameraIsMirroredAndATurnedCameraIsUpright) {
    Screen::SetSize(640, 480);
    struct Case {
        const char* what;
        SyntheticCamera camera;
        Slope rightwards, upwards;  // across the middle of the photo, left to right and bottom to top
    } cases[] = {
        {"back camera", {"Back", false, 640, 480, 0, false, ""}, {1, 0}, {0, 1}},
        {"front camera: mirrored", {"Front", true, 640, 480, 0, false, ""}, {-1, 0}, {0, 1}},
        // Its picture needs a quarter turn clockwise to stand upright: the sensor's rows run down the photo.
        {"back camera at 90 degrees", {"Turned", false, 640, 480, 90, false, ""}, {0, 1}, {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraDevices::Synthetic()->SetCameras({c.camera});
        auto camObject = GameObject::Create("BoothCamera");
        auto camera = camObject->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        auto canvasObject = GameObject::Create("BoothCanvas");
        auto canvasRect = canvasObject->AddComponent<RectTransform>();
        auto canvas = canvasObject->AddComponent<Canvas>();
        canvas->renderMode = RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = camera;
        auto boothObject = GameObject::Create("Booth", canvasObject->transform());
        boothObject->AddComponent<RectTransform>();
        auto booth = boothObject->AddComponent<BetterPhotoBooth>();
        auto feed = GameObject::Create("Feed", boothObject->transform());
        feed->AddComponent<RectTransform>();
        booth->webcamImage = feed->AddComponent<RawImage>();
        booth->photoBoothCanvas = canvasRect;
        booth->photoBoothCamera = camera;
        booth->OpenCamera(c.camera.front, {});
        Frames(3);
        const Ref<Texture2D> photo = booth->TakePhoto();
        ASSERT_TRUE(photo);
        ASSERT_EQ(photo->width(), 640);
        const auto slope = [&](int x0, int y0, int x1, int y1) {
            const Color32 a = photo->GetPixel32(x0, y0), b = photo->GetPixel32(x1, y1);
            return Slope{Sign(b.r - a.r), Sign(b.g - a.g)};
        };
        const Slope right = slope(220, 240, 420, 240), up = slope(320, 140, 320, 340);
        EXPECT_EQ(right.red, c.rightwards.red);
        EXPECT_EQ(right.green, c.rightwards.green);
        EXPECT_EQ(up.red, c.upwards.red);
        EXPECT_EQ(up.green, c.upwards.green);
        Engine::Get().Destroy(photo.get());
        booth->CloseCamera();
        Engine::Get().Destroy(camObject.get());
        Engine::Get().Destroy(canvasObject.get());
        Frames(1);
    }
}

}  // namespace
