// The house model wearing a capture of its colored drawing on the real renderer: seen from behind, its back
// wall (texture coordinates on the paper beside the drawn walls) draws in the walls' colour through the
// model's lookup, and in the bare paper's without one.
#include <gtest/gtest.h>

#include "../../tools/coloring_art.h"
#include "gl_app_test.h"
#include "capture/region_capture.h"
#include "platform/core/asset.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/render/model.h"
#include "platform/render/rendering.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class CaptureLookupDraw : public GlAppTest {
protected:
    // The colored house drawing as a capture texture (rows from the bottom, as the capture's are).
    static Ref<Texture2D> ColoredDrawing() {
        const cv::Mat bgr = coloring_art::DrawingPicture(512, coloring_art::Drawing::House, true);
        std::vector<Color32> pixels;
        pixels.reserve(512 * 512);
        for (int y = 511; y >= 0; --y)
            for (int x = 0; x < 512; ++x) {
                const cv::Vec3b c = bgr.at<cv::Vec3b>(y, x);
                pixels.push_back({c[2], c[1], c[0], 255});
            }
        auto texture = Texture2D::New(512, 512);
        texture->SetPixels32(pixels);
        texture->Apply();
        return texture;
    }

    // A house turned with its back to the camera at x, wearing the colored drawing, with or without its lookup.
    static void HouseFromBehind(float x, bool withLookup, const Ref<Texture2D>& drawing) {
        // A capture that never starts: only its list of renderers is used.
        auto region = GameObject::Create("Region");
        region->SetActive(false);
        auto capture = region->AddComponent<RegionCapture>();
        auto house = GameObject::Create("House");
        house->SetActive(false);
        auto model = house->AddComponent<ModelInstance>();
        std::string error;
        model->model = AssetDatabase::Load<Model>("models/House", &error);
        ASSERT_TRUE(model->model) << error;
        auto receiver = house->AddComponent<CaptureReceiver>();
        receiver->regionCapture = capture;
        if (withLookup) {
            receiver->lookupTexture = AssetDatabase::Load<Texture2D>("images/lookups/House", &error);
            ASSERT_TRUE(receiver->lookupTexture) << error;
        }
        house->transform()->SetPositionAndRotation({x, -0.25f, 1.4f}, math::Euler(0, 180, 0));
        house->SetActive(true);
        ASSERT_FALSE(capture->renderersToTarget.empty());
        for (const auto& r : capture->renderersToTarget) r->material()->SetMainTexture(drawing);
    }
};

TEST_F(CaptureLookupDraw, AnUnseenPartTakesTheNearestRegionsColourThroughTheLookup) {
    Screen::SetSize(96, 48);
    auto camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0, 0, 0, 1};
    const Ref<Texture2D> drawing = ColoredDrawing();
    HouseFromBehind(-0.5f, true, drawing);
    HouseFromBehind(0.5f, false, drawing);
    Frames(1);
    std::vector<Color32> left, right;
    ASSERT_TRUE(Rendering::Backend().ReadPixels(nullptr, {30, 15, 1, 1}, left));
    ASSERT_TRUE(Rendering::Backend().ReadPixels(nullptr, {65, 15, 1, 1}, right));
    // The walls are colored (220, 90, 60), the paper beside them is (250, 240, 225); both lit at about 0.89.
    EXPECT_NEAR(left[0].r, 195, 12);
    EXPECT_NEAR(left[0].g, 80, 12);
    EXPECT_NEAR(left[0].b, 53, 12);
    EXPECT_NEAR(right[0].r, 221, 12);
    EXPECT_NEAR(right[0].g, 212, 12);
    EXPECT_NEAR(right[0].b, 199, 12);
}

}  // namespace
