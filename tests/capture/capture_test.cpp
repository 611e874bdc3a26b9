// Coloring page capture's numbers and lifecycle, the photo booth and video export.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "capture/camera_tools.h"
#include "capture/photo_booth.h"
#include "capture/region_capture.h"
#include "capture/video_exporter.h"
#include "capture_rig.h"
#include "platform/device/camera_devices.h"
#include "platform/device/gallery_saver.h"
#include "platform/device/input.h"
#include "platform/device/permissions.h"
#include "platform/core/screen.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/tracker/image_target_handler.h"
#include "platform/tracker/tracker_camera.h"
#include "support/app_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using CaptureTest = AppTest;

TEST_F(CaptureTest, RegionTextureCoordinatesScaleMirrorAndSwap) {
    struct Case {
        Vec2 viewport;
        float kx, ky;
        bool flipX, flipY, rotate90;
        Vec2 uv;
    };
    // Scaling works about the centre of the screen: 1.2 lies 0.7 right of 0.5, and 0.7 / 1.4 + 0.5
    // = 1. Mirroring comes before swapping: (0.2, 0.7) mirrored in x is (0.8, 0.7), and swapped it
    // is (0.7, 0.8). Swapping first would give (0.3, 0.2).
    const Case cases[] = {
        {{0.2f, 0.7f}, 1, 1, true, false, true, {0.7f, 0.8f}},
        {{1, 1}, 1, 1, false, false, false, {1, 1}},                  // a screen corner, full-screen background
        {{1.2f, 0.5f}, 1 / 1.4f, 1, false, false, false, {1, 0.5f}},  // the background's edge is the image's
        {{0.25f, 0.25f}, 1, 1, false, true, false, {0.25f, 0.75f}},
    };
    for (const Case& c : cases) {
        const Vec2 uv = region_capture::RegionUv(c.viewport, c.kx, c.ky, c.flipX, c.flipY, c.rotate90);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-5f) << c.viewport.x << "," << c.viewport.y;
        EXPECT_NEAR(uv.y, c.uv.y, 1e-5f) << c.viewport.x << "," << c.viewport.y;
    }
    float k = 0;
    // The argument is how far the background reaches in the viewport, and the scale is 1 / (2 *
    // (reach - 0.5)). A reach of 1.2 gives 1 / 1.4, and a reach of 1, exactly the screen's edge,
    // gives 1.
    ASSERT_TRUE(region_capture::BackgroundScale(1.2f, k));
    EXPECT_NEAR(k, 1 / 1.4f, 1e-6f);
    ASSERT_TRUE(region_capture::BackgroundScale(1.0f, k));
    EXPECT_FLOAT_EQ(k, 1);
    // A reach of 0.5 is the centre of the screen, where the formula would divide by zero, so no
    // scale is given.
    EXPECT_FALSE(region_capture::BackgroundScale(0.5f, k));
}

// The rig on the test backend: the region's own mesh copy, the capture size, single captures.
class RegionCaptureTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The region is 0.1 m wide and 0.2 m high on a plane of 10 units, which gives the world
        // scale of 0.01 by 0.02 that the expected capture sizes come from.
        rig.Build(0.1f, 0.2f);
        rig.ShowFrame(cv::Mat(48, 64, CV_8UC3, cv::Scalar(10, 20, 30)));
        // The camera image is supplied before these frames, because the capture initialises on it.
        Frames(2);
    }
    CaptureRig rig;
};

TEST_F(RegionCaptureTest, InitialisesOnTheCameraImageAndSizesTheCaptureByTheRenderCamera) {
    ASSERT_TRUE(rig.capture->isInit);
    // The AR camera must stop drawing the region's layer, or the region would show up in the
    // normal view.
    EXPECT_EQ(rig.arCamera->cullingMask & (1 << CaptureRig::kRegionLayer), 0);
    // The region draws with a copy of the background's material, showing the camera image.
    auto drawn = rig.region->GetComponent<MeshRenderer>()->sharedMaterial();
    EXPECT_EQ(drawn, rig.capture->regionCaptureMaterial);
    EXPECT_NE(drawn, rig.capture->backgroundMaterial);
    // The very same texture object is expected, not a copy, so the region keeps up with the camera
    // image.
    EXPECT_EQ(drawn->mainTexture().get(), rig.background->texture().get());
    // Its own mesh copy is updated, never the shared primitive.
    EXPECT_NE(rig.capture->regionMesh, Mesh::Primitive(PrimitiveType::Plane));
    // The plane has 11 x 11 vertices, with one coordinate pair each.
    EXPECT_EQ(rig.capture->uvs.size(), 121u);
    // World scale (0.01, 0.02) at 512: 256 x 512, drawn by the render camera on the region's layer only.
    rig.capture->BeginRenderingToTexture();
    // The longer side gets the full 512 and the other follows the region's shape: 512 * 0.01 /
    // 0.02 = 256.
    EXPECT_EQ(rig.capture->textureResolutionX, 256);
    EXPECT_EQ(rig.capture->textureResolutionY, 512);
    EXPECT_EQ(rig.renderCamera->targetTexture, rig.capture->renderTexture);
    EXPECT_EQ(rig.renderCamera->cullingMask, 1 << CaptureRig::kRegionLayer);
    EXPECT_TRUE(rig.renderCamera->gameObject()->activeSelf());
    // A single capture while rendering changes nothing.
    rig.capture->writeToDisk = true;
    rig.capture->RenderSingleFrame();
    Frames(1);
    EXPECT_FALSE(RegionCapture::savedTexture);
    // A Ref turns false once its object is destroyed, so this one, held across the stop and the
    // next begin, shows when the old target is released.
    Ref<RenderTexture> first = rig.capture->renderTexture;
    rig.capture->StopRenderingToTexture();
    EXPECT_FALSE(rig.renderCamera->gameObject()->activeSelf());
    EXPECT_FALSE(rig.renderCamera->targetTexture);
    EXPECT_TRUE(first);  // the renderers go on showing it
    rig.capture->BeginRenderingToTexture();
    EXPECT_FALSE(first);  // a new begin releases the old target
}

TEST_F(RegionCaptureTest, ANewSavedCaptureReleasesTheOneItReplaces) {
    // Without writeToDisk the capture still runs, but it leaves nothing in savedTexture.
    rig.capture->writeToDisk = false;
    rig.capture->RenderSingleFrame();
    Frames(2);
    EXPECT_FALSE(RegionCapture::savedTexture);
    rig.capture->writeToDisk = true;
    rig.capture->RenderSingleFrame();
    Frames(2);
    // Held so that the test can see the object itself destroyed later, not just savedTexture
    // pointing elsewhere.
    Ref<Texture2D> first = RegionCapture::savedTexture;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 256);
    rig.capture->RenderSingleFrame();
    Frames(2);
    EXPECT_TRUE(RegionCapture::savedTexture);
    EXPECT_NE(RegionCapture::savedTexture, first);
    EXPECT_FALSE(first);  // destroyed
    EXPECT_FALSE(rig.capture->isRenderingTexture);
}

TEST_F(RegionCaptureTest, ABackgroundWithinHalfTheScreenKeepsTheScaleAndWarnsOnce) {
    // The component is turned off so that it cannot move the plane back, and the parent is cleared
    // so that the position below is in world space.
    rig.plane->GetComponent<CameraBackgroundPlane>()->SetEnabled(false);
    rig.plane->transform()->SetParent(nullptr);
    // The quad's upper right corner lies at (-4.5, -4.5, 10). With a 60 degree view it reaches a
    // height of 0.5 - 4.5 / (2 * 10 * tan 30 deg), about 0.11, so no scale can be worked out.
    rig.plane->transform()->SetPosition({-5, -5, 10});  // far to the lower left: it reaches under 0.5
    rig.plane->transform()->SetLocalScale({1, 1, 1});
    // The value 0.8 is neither the scale of a full-screen background nor one the plane could give
    // here, so finding it unchanged proves that the old scale was kept.
    rig.capture->kx = rig.capture->ky = 0.8f;
    rig.capture->BeginRenderingToTexture();
    // Many frames pass with the same bad background, but one warning is all that may appear.
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(rig.capture->kx, 0.8f);
    EXPECT_FLOAT_EQ(rig.capture->ky, 0.8f);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "RegionCapture on \"Region\": the background plane", true), 1);
}

TEST_F(RegionCaptureTest, LeavingTheCameraImageIsReportedOnceEachWay) {
    int out = 0, in = 0;
    rig.capture->checkOutOfBounds = true;
    rig.capture->onOutOfBounds.AddListener([&] { ++out; });
    rig.capture->onReturnInBounds.AddListener([&] { ++in; });
    rig.page->transform()->SetPositionAndRotation({0, 0, 0.5f}, math::Euler(-90, 0, 0));
    rig.capture->BeginRenderingToTexture();
    Seconds(0.5f);
    EXPECT_EQ(out + in, 0);  // inside from the start: no event
    // Half a metre ahead, the 0.1 m wide region now spans 0.55 to 0.65 m to the side, wholly
    // outside the image. The event marks the change, so the frames that follow add no second one.
    rig.page->transform()->SetPosition({0.6f, 0, 0.5f});
    Seconds(0.5f);
    EXPECT_EQ(out, 1);
    rig.page->transform()->SetPosition({0, 0, 0.5f});
    Seconds(0.5f);
    EXPECT_EQ(in, 1);
}

TEST_F(RegionCaptureTest, TheRegionFollowsItsPageOnlyWhileThePageIsTracked) {
    // With a handler on the page, the region's coordinates wait for tracking. The pages in the
    // tests above have no handler, and their regions are followed all the time.
    auto page = rig.page->AddComponent<ImageTargetHandler>();
    const Ref<Mesh> mesh = rig.capture->regionMesh;
    // Gives the part of the image's height that the region covers, as the distance between its
    // lowest and highest v.
    const auto spanOfV = [&] {
        const auto [low, high] = std::minmax_element(mesh->uv().begin(), mesh->uv().end(),
                                                     [](Vec2 a, Vec2 b) { return a.y < b.y; });
        return high->y - low->y;
    };
    // Not found yet: wherever the page lies, its region's coordinates are left alone.
    rig.page->transform()->SetPositionAndRotation({0.1f, 0, 0.5f}, math::Euler(-90, 0, 0));
    // The version changes whenever the mesh is written, so an equal version proves that the
    // coordinates were not even rewritten with the same values.
    const unsigned untouched = mesh->version();
    Frames(3);
    EXPECT_EQ(mesh->version(), untouched);

    // The first tracked frame: the page half a metre ahead, facing the camera. The region's 0.2 m at
    // 0.5 m spans 0.2 / (2 * 0.5 * tan 30 deg) = 0.3464 of the view's height, centred.
    page->OnTrackSuccess(1, "Page", math::TRS({0, 0, 0.5f}, math::Euler(-90, 0, 0), Vec3(1)));
    Frames(1);
    EXPECT_NE(mesh->version(), untouched);
    ASSERT_EQ(mesh->uv().size(), 121u);
    EXPECT_NEAR(mesh->uv()[60].x, 0.5f, 1e-4f);  // the middle vertex of the 11 x 11 plane
    EXPECT_NEAR(mesh->uv()[60].y, 0.5f, 1e-4f);
    // Turning the page by -90 degrees about x stands the flat plane upright, so the region's 0.2 m
    // side runs along v.
    EXPECT_NEAR(spanOfV(), 0.3464f, 1e-3f);

    // Lost again: moving the page changes nothing until it is found.
    page->OnTrackFail();
    const unsigned lost = mesh->version();
    // This is a copy, so later writes to the mesh could not change it as well.
    const std::vector<Vec2> kept = mesh->uv();
    rig.page->transform()->SetPosition({0.3f, 0.2f, 0.8f});
    Frames(2);
    EXPECT_EQ(mesh->version(), lost);
    EXPECT_EQ(mesh->uv(), kept);
}

TEST_F(CaptureTest, FeedRotationsSnapAndTheFeedKeepsItsAspectAtTheCanvasWidth) {
    // The result is the nearest of 0, 90, 180 and 270, without wrapping at 360: 359 is 89 away
    // from 270 and goes there, not to 0. A tie such as 45 goes to the lower value.
    const std::pair<float, int> snaps[] = {{88, 90}, {45, 0}, {359, 270}, {180, 180}, {0, 0}};
    for (auto [r, snapped] : snaps) EXPECT_EQ(photo_booth::SnapRotation(r), snapped) << r;
    // The width fills the canvas and the height follows the feed: 1080 * 480 / 640 = 810.
    const Vec2 size = photo_booth::FeedImageSize(1080, 640, 480);
    EXPECT_FLOAT_EQ(size.x, 1080);
    EXPECT_FLOAT_EQ(size.y, 810);
}

class PhotoBoothTest : public AppTest {
protected:
    Ref<BetterPhotoBooth> MakeBooth(int cameras) {
        std::vector<SyntheticCamera> list;
        // Only the camera at index 1 faces front, so asking for the front camera has one right
        // answer whenever there are two or more.
        for (int i = 0; i < cameras; ++i) list.push_back({"Cam" + std::to_string(i), i == 1, 64, 48, 0, false, ""});
        CameraDevices::Synthetic()->SetCameras(list);
        auto go = GameObject::Create("Booth");
        auto booth = go->AddComponent<BetterPhotoBooth>();
        booth->webcamImage = GameObject::Create("Feed")->AddComponent<RawImage>();
        return booth;
    }
};

TEST_F(PhotoBoothTest, CyclingTwiceWithinASecondSwitchesOnceAndWrapsAround) {
    auto booth = MakeBooth(3);
    EXPECT_FALSE(booth->gameObject()->activeSelf());  // hidden until a camera is open
    booth->OpenCamera(true, {});
    EXPECT_TRUE(booth->gameObject()->activeSelf());
    EXPECT_EQ(booth->wcTexIndex, 1);  // the front camera
    // A switch is accepted only once a second has passed, so the test waits a little longer before
    // each switch it wants to succeed.
    Seconds(1.1f);
    booth->CycleCameras();
    booth->CycleCameras();
    // The second call comes at once and is ignored; had it counted, the index would have wrapped
    // round to 0.
    EXPECT_EQ(booth->wcTexIndex, 2);
    Seconds(1.1f);
    booth->CycleCameras();
    EXPECT_EQ(booth->wcTexIndex, 0);
    EXPECT_EQ(booth->wcTex->deviceName, "Cam0");
    booth->CloseCamera();
    EXPECT_FALSE(booth->gameObject()->activeSelf());
}

TEST_F(PhotoBoothTest, ARefusedCameraKeepsTheBoothHiddenAndRunsTheRefusal) {
    auto booth = MakeBooth(2);
    Permissions::SetStatus(Permissions::kCamera, PermissionStatus::Denied);
    int declined = 0;
    // No frame runs before the checks, so the refusal has to be called inside OpenCamera itself.
    booth->OpenCamera(true, [&] { ++declined; });
    EXPECT_EQ(declined, 1);
    EXPECT_FALSE(booth->gameObject()->activeSelf());
}

TEST_F(PhotoBoothTest, APhotoIsSavedIntoTheAlbumUnderTheNumberedName) {
    TempDir pictures;
    // Points the gallery at a temporary folder, which also means that the first photo gets number
    // 1.
    GallerySaver::SetPicturesFolder(pictures.path());
    auto booth = MakeBooth(2);
    booth->photoBoothCamera = GameObject::Create("BoothCam")->AddComponent<Camera>();
    auto manager = GameObject::Create("Manager")->AddComponent<PhotoBoothManager>();
    manager->betterPhotoBooth = booth;
    manager->photoPreview = GameObject::Create("Preview");
    manager->photoPreview->SetActive(false);
    Frames(1);
    manager->TakePhoto();
    ASSERT_TRUE(manager->photoCache);
    // The photo has the width of the screen, not the 64 pixels of the feed.
    EXPECT_EQ(manager->photoCache->width(), Screen::width());
    EXPECT_TRUE(manager->photoPreview->activeSelf());
    Ref<Texture2D> photo = manager->photoCache;
    manager->SavePhoto();
    // Saving destroys the cached photo, so code that kept a reference to it must not use it
    // afterwards.
    EXPECT_FALSE(photo);
    EXPECT_FALSE(manager->photoPreview->activeSelf());
    EXPECT_TRUE(std::filesystem::exists(pictures.path() / "My Album" / "image 1.png"));
}

// Two fingers down 100 pixels apart, then the second moves to `to`, a frame each.
void PinchOpen(Vec2 to) {
    Input::SetTouch(0, {100, 100}, TouchPhase::Began);
    Input::SetTouch(1, {200, 100}, TouchPhase::Began);
    // The starting positions need a frame of their own, because a pinch is measured by how the
    // distance between the fingers changes from one frame to the next.
    Engine::Get().Step(0.02f);
    Input::SetTouch(1, to, TouchPhase::Moved);
    Engine::Get().Step(0.02f);
}

TEST_F(CaptureTest, PinchingTheOverlayHoldsItsScaleWithinLimits) {
    auto overlay = GameObject::Create("Overlay")->AddComponent<PhotoBoothOverlay>();
    // The fingers go from 100 to 1100 pixels apart, far more than it takes to reach the upper
    // limit of 3. Only x and y scale, and z stays 1.
    PinchOpen({1200, 100});
    EXPECT_EQ(overlay->transform()->localScale(), Vec3(3, 3, 1));
    EXPECT_FLOAT_EQ(overlay->orthoZoomSpeed, 0.015f);
    // Closing to one pixel apart overshoots the other way and stops at 0.2, so the overlay can
    // neither vanish nor turn inside out.
    Input::SetTouch(1, {101, 100}, TouchPhase::Moved);
    Frames(1);
    EXPECT_EQ(overlay->transform()->localScale(), Vec3(0.2f, 0.2f, 1));
}

TEST_F(CaptureTest, PinchZoomStaysWithinTheCamerasZoomRange) {
    auto pinch = GameObject::Create("Zoom")->AddComponent<PinchZoom>();
    PinchOpen({5000, 100});
    const float max = TrackerCamera::Instance().GetMaxZoom();
    EXPECT_FLOAT_EQ(pinch->CurrentCameraZoom, max);
    // The pinch's own value and the camera's zoom must agree at the limit, so the value is held in
    // range as well as the zoom sent to the camera.
    EXPECT_FLOAT_EQ(TrackerCamera::Instance().GetZoom(), max);
    Input::SetTouch(1, {100, 101}, TouchPhase::Moved);
    Frames(1);
    EXPECT_FLOAT_EQ(pinch->CurrentCameraZoom, 0);
}

TEST_F(CaptureTest, RecordingReportsItIsNotAvailableOnce) {
    auto go = GameObject::Create("Exporter");
    auto cam = go->AddComponent<Camera>();
    auto exporter = go->AddComponent<VideoExporter>();
    exporter->camera = cam;
    GameObject::Create("Second")->AddComponent<VideoExporter>();
    EXPECT_NE(VideoExporter::Instance, exporter);  // the most recent one
    // The routine runs up to its first wait inside this call, which is why the error is already
    // logged before a frame has passed.
    auto handle = RoutineScheduler::Run(exporter->Record(), nullptr);
    EXPECT_EQ(Log::Count(LogLevel::Error, "Recording Not Available on this Platform"), 1);
    Frames(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(Log::Count(LogLevel::Error, "Recording Not Available on this Platform"), 1);
}

}  // namespace

namespace {

TEST_F(CaptureTest, TheCameraViewSwitchesFacingAndTheScissorsWiggleUntilDisabled) {
    // The fifth value is the angle at which the feed arrives: 90 for the back camera, which the
    // view undoes by turning -90, read back as 270.
    CameraDevices::Synthetic()->SetCameras({{"Back", false, 64, 48, 90, false, ""}, {"Front", true, 64, 48, 0, false, ""}});
    auto go = GameObject::Create("View");
    auto image = go->AddComponent<RawImage>();
    auto view = go->AddComponent<cameraTest>();
    view->background = image;
    Frames(2);
    ASSERT_TRUE(view->camAvailable);
    EXPECT_EQ(view->cameraTexture->deviceName, "Back");
    EXPECT_EQ(image->texture, view->cameraTexture);
    EXPECT_NEAR(go->transform()->localEulerAngles().z, 270, 1e-3f);  // -90: the feed turned upright
    view->switchCamera();
    EXPECT_EQ(view->cameraTexture->deviceName, "Front");
    EXPECT_EQ(Log::Count(LogLevel::Info, "Using front cam"), 1);
    // The front camera's picture is mirrored by a negative x scale.
    EXPECT_EQ(go->transform()->localScale(), Vec3(-1, 1, 1));

    auto scissors = GameObject::Create("Scissors");
    scissors->AddComponent<scissorControl>();
    Seconds(0.5f);
    const float half = scissors->transform()->localEulerAngles().z;
    EXPECT_GT(half, 300.0f);  // on its way to -25
    EXPECT_LT(half, 359.0f);
    Seconds(1.0f);  // there and half way back
    // One swing takes a second, so after 1.5 s in all the scissors are half way back from -25, at
    // -12.5. Euler angles read from 0 to 360, which makes that 347.5.
    EXPECT_NEAR(scissors->transform()->localEulerAngles().z, 360 - 12.5f, 1.0f);
    scissors->GetComponent<scissorControl>()->SetEnabled(false);
    // Disabling puts the rotation back at once, without a frame. The wait that follows shows that
    // the movement has really ended and does not turn the scissors again.
    EXPECT_EQ(scissors->transform()->rotation(), math::Identity());
    Seconds(0.5f);
    EXPECT_EQ(scissors->transform()->rotation(), math::Identity());
}

}  // namespace
