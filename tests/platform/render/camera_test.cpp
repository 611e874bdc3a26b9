// Cameras: projection of known points, the pixel area, the main camera.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "render_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Checks how a camera maps between world, viewport and screen space, how its pixel area is
// derived, and which camera counts as the main one. Points go through a conversion and, in most
// cases, back again, so an error in either direction shows. Cameras that draw into a render
// texture take their aspect from it, while the others depend on the screen size, which those tests
// set before reading any result.
class CameraTest : public RenderTest {
protected:
    // A camera drawing into a square-or-not render texture, so the aspect is known.
    Ref<Camera> MakeCamera(int w, int h, Vec3 pos = {0, 0, 0}, Vec3 euler = {0, 0, 0}) {
        auto go = GameObject::Create("cam");
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        auto cam = go->AddComponent<Camera>();
        cam->targetTexture = RenderTexture::New(w, h, 0);
        return cam;
    }
};

void ExpectVec(const Vec3& got, const Vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// Viewport x and y run from 0 to 1 from the bottom left, and z is the distance along the view
// direction in world units, not a normalised depth. That is why the moved camera at z = 3 reports
// 4 for a point at z = 7.
TEST_F(CameraTest, WorldToViewportOfKnownPoints) {
    struct Case {
        const char* what;
        bool ortho;
        // Vertical field of view in degrees for a perspective case, half the visible height in
        // world units for an orthographic one. With size 5 and aspect 2 the half-width is 10, so
        // (10, 5) lands on the corner (1, 1).
        float fovOrSize;
        int w, h;
        Vec3 camPos, camEuler, world, viewport;
    };
    const Case cases[] = {
        {"straight ahead", false, 90, 100, 100, {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {0.5f, 0.5f, 10}},
        {"right edge at 45 degrees", false, 90, 100, 100, {0, 0, 0}, {0, 0, 0}, {10, 0, 10}, {1, 0.5f, 10}},
        {"bottom edge", false, 90, 100, 100, {0, 0, 0}, {0, 0, 0}, {0, -10, 10}, {0.5f, 0, 10}},
        // A wide target stretches the horizontal half-angle: x = 10 is halfway to the edge.
        {"wide aspect", false, 90, 200, 100, {0, 0, 0}, {0, 0, 0}, {10, 0, 10}, {0.75f, 0.5f, 10}},
        {"camera turned to +x", false, 90, 100, 100, {0, 0, 0}, {0, 90, 0}, {5, 0, 0}, {0.5f, 0.5f, 5}},
        {"moved camera", false, 60, 100, 100, {1, 2, 3}, {0, 0, 0}, {1, 2, 7}, {0.5f, 0.5f, 4}},
        {"behind the camera has negative z", false, 90, 100, 100, {0, 0, 0}, {0, 0, 0}, {0, 0, -2}, {0.5f, 0.5f, -2}},
        {"orthographic corner", true, 5, 200, 100, {0, 0, 0}, {0, 0, 0}, {10, 5, 3}, {1, 1, 3}},
        {"orthographic centre ignores depth", true, 5, 200, 100, {0, 0, 0}, {0, 0, 0}, {0, 0, 50}, {0.5f, 0.5f, 50}},
    };
    for (const auto& c : cases) {
        auto cam = MakeCamera(c.w, c.h, c.camPos, c.camEuler);
        cam->orthographic = c.ortho;
        (c.ortho ? cam->orthographicSize : cam->fieldOfView) = c.fovOrSize;
        ExpectVec(cam->WorldToViewportPoint(c.world), c.viewport, c.what);
        // And back again.
        ExpectVec(cam->ViewportToWorldPoint(c.viewport), c.world, std::string(c.what) + " (back)");
    }
}

TEST_F(CameraTest, ProjectionMatrixCarriesTheHalfAngles) {
    auto cam = MakeCamera(200, 100);
    cam->fieldOfView = 90;
    Mat4 p = cam->projectionMatrix();
    EXPECT_NEAR(p[1][1], 1.0f, 1e-5f);   // 1 / tan(45)
    EXPECT_NEAR(p[0][0], 0.5f, 1e-5f);   // divided by the aspect 2
    // A matrix set by hand replaces the computed one until the reset, after which field of view
    // and aspect count again and the entry returns to 0.5.
    cam->SetProjectionMatrix(Mat4(2.0f));
    EXPECT_EQ(cam->projectionMatrix()[0][0], 2.0f);
    cam->ResetProjectionMatrix();
    EXPECT_NEAR(cam->projectionMatrix()[0][0], 0.5f, 1e-5f);
}

TEST_F(CameraTest, PixelAreaFollowsTheViewportRectangleAndTarget) {
    Screen::SetSize(1920, 1080);
    auto go = GameObject::Create("eye");
    auto cam = go->AddComponent<Camera>();
    cam->rect = {0.25f, 0, 0.25f, 1};
    EXPECT_EQ(cam->pixelRect(), (RectInt{480, 0, 480, 1080}));
    EXPECT_NEAR(cam->aspect(), 480.0f / 1080.0f, 1e-6f);
    // A rectangle reaching past the screen is cut at its edge.
    cam->rect = {0.5f, 0.5f, 1, 1};
    // The corner starts at 0.5 * 1920 = 960 and 0.5 * 1080 = 540; a full-size rectangle from there
    // would end at 2880 x 1620, so only 960 x 540 remains.
    EXPECT_EQ(cam->pixelRect(), (RectInt{960, 540, 960, 540}));
    cam->rect = {0, 0, 1, 1};
    // With a target texture the pixel size comes from the texture, though the screen is still 1920
    // x 1080.
    cam->targetTexture = RenderTexture::New(512, 256, 0);
    EXPECT_EQ(cam->pixelWidth(), 512);
    EXPECT_EQ(cam->pixelHeight(), 256);
}

TEST_F(CameraTest, ScreenPointsRoundTripAtADepth) {
    Screen::SetSize(800, 600);
    auto go = GameObject::Create("cam");
    go->transform()->SetPosition({0, 0, -10});
    auto cam = go->AddComponent<Camera>();
    cam->orthographic = true;
    // Half the height is 3 and the aspect is 800 / 600, so half the width is 4.
    cam->orthographicSize = 3;
    // Screen centre at depth 10 is the world origin; the top-right corner is (4, 3) there.
    ExpectVec(cam->ScreenToWorldPoint({400, 300, 10}), {0, 0, 0}, "centre");
    ExpectVec(cam->ScreenToWorldPoint({800, 600, 10}), {4, 3, 0}, "corner");
    ExpectVec(cam->WorldToScreenPoint({4, 3, 0}), {800, 600, 10}, "corner back");
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    auto a = GameObject::Create("a");
    auto ca = a->AddComponent<Camera>();
    auto b = GameObject::Create("b");
    b->tag = "MainCamera";
    auto cb = b->AddComponent<Camera>();
    auto c = GameObject::Create("c");
    c->tag = "MainCamera";
    auto cc = c->AddComponent<Camera>();
    EXPECT_TRUE(Camera::main() == cb);
    cb->SetEnabled(false);
    EXPECT_TRUE(Camera::main() == cc);
    c->SetActive(false);
    EXPECT_TRUE(Camera::main() == nullptr);
    EXPECT_EQ(Camera::allCamerasCount(), 1);  // only a is left enabled and active
    // The camera on b is made eligible again first; otherwise the null result after the destroy
    // would only repeat the one above.
    cb->SetEnabled(true);
    Destroy(b);
    EXPECT_TRUE(Camera::main() == nullptr);  // dead at once, even before the end of the frame
}

}  // namespace
