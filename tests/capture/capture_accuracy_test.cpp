// A colored page filmed by the synthetic camera under known poses and captured back by the region capture
// on the real renderer: the capture must match the true colored drawing (PSNR) at every pose.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgcodecs.hpp>

#include "capture_rig.h"
#include "gl_app_test.h"
#include "../../tools/coloring_art.h"
#include "platform/core/screen.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/rendering.h"
#include "platform/tracker/synthetic_camera.h"
#include "support/app_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using CaptureAccuracy = GlAppTest;

double Psnr(const cv::Mat& a, const cv::Mat& b) {
    const double mse = cv::norm(a, b, cv::NORM_L2SQR) / static_cast<double>(a.total() * a.channels());
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// On a screen of the camera's shape and on a wider one (a 4:3 phone camera on a 16:9 screen, where the
// camera image overhangs the screen above and below), single captures only.
TEST_F(CaptureAccuracy, TheCapturedDrawingMatchesTheColoredPageUnderEveryPose) {
    const cv::Size frame(1280, 960);
    // The printed page is 0.2 m square; its drawing, 0.15 m square in the middle, is the capture region.
    const float pageM = 0.2f, drawingM = 0.15f;
    const cv::Mat page = coloring_art::DrawingPicture(640, coloring_art::Drawing::House, true);
    const int inset = static_cast<int>(std::lround(640 * (pageM - drawingM) / 2 / pageM));
    cv::Mat truth;
    cv::resize(page(cv::Rect(inset, inset, 640 - 2 * inset, 640 - 2 * inset)), truth, {512, 512}, 0, 0, cv::INTER_AREA);

    struct Pose {
        Vec3 position, rotation;
    };
    // Three distances; tilts up to 40 degrees about both page axes and a turn in the page's plane.
    const Pose poses[] = {
        {{0, 0, 0.25f}, {-90, 0, 0}},     {{0.01f, -0.01f, 0.35f}, {-90, 0, 15}}, {{0, 0, 0.45f}, {-90, 0, 0}},
        {{0, 0.02f, 0.3f}, {-50, 0, 0}}, {{0.02f, 0, 0.4f}, {-90, 40, 0}},      {{-0.01f, 0, 0.35f}, {-60, -25, 10}},
    };
    SyntheticScript script;
    script.size = frame;
    script.fov = 60;
    script.noise = 1.0;
    script.backdrop = 5;
    SyntheticPageTrack track{"Coloring", {}};
    for (std::size_t i = 0; i < std::size(poses); ++i)
        track.keys.push_back({static_cast<double>(i), poses[i].position, poses[i].rotation});
    script.pages.push_back(track);
    SyntheticCamera camera(script, {{"Coloring", {page, {pageM, pageM}}}});

    CaptureRig rig;
    rig.Build(drawingM, drawingM);
    const char* keep = std::getenv("ARBOOK_CAPTURE_SHOTS");
    for (const cv::Size screen : {cv::Size(1280, 720), cv::Size(1280, 960)}) {
        SCOPED_TRACE("screen " + std::to_string(screen.width) + " x " + std::to_string(screen.height));
        Screen::SetSize(screen.width, screen.height);
        rig.ShowFrame(camera.Render(0, 1), camera.intrinsics());
        Frames(2);
        ASSERT_TRUE(rig.capture->isInit);
        for (std::size_t i = 0; i < std::size(poses); ++i) {
            Mat4 pose;
            ASSERT_TRUE(camera.PoseAt(script.pages[0], static_cast<double>(i), pose));
            rig.page->transform()->SetPositionAndRotation(math::PositionOf(pose), math::RotationOf(pose));
            const cv::Mat shot = camera.Render(static_cast<double>(i), 10 + i);
            rig.ShowFrame(shot, camera.intrinsics());
            Frames(1);
            rig.capture->RenderSingleFrame();
            Frames(1);
            ASSERT_TRUE(RegionCapture::savedTexture);
            // The region's corners land on the drawing's corners in the camera picture (pixels from its edge).
            const auto drawing = ProjectPageCorners(pose, {drawingM, drawingM}, camera.intrinsics());
            const auto& vertices = rig.capture->vertices;
            for (std::size_t v = 0; v < vertices.size(); ++v) {
                if (std::abs(std::abs(vertices[v].x) - 5) > 1e-4f || std::abs(std::abs(vertices[v].z) - 5) > 1e-4f) continue;
                const cv::Point2f at(rig.capture->uvs[v].x * frame.width, (1 - rig.capture->uvs[v].y) * frame.height);
                double nearest = 1e9;
                for (const cv::Point2f& c : drawing) nearest = std::min(nearest, cv::norm(at - (c + cv::Point2f(0.5f, 0.5f))));
                EXPECT_LT(nearest, 2.0) << "pose " << i << ", region corner at " << at;
            }
            const cv::Mat captured = CaptureRig::SavedPicture();
            ASSERT_EQ(captured.size(), truth.size());
            const double psnr = Psnr(captured, truth);
            const std::string name = std::to_string(screen.height) + "_" + std::to_string(i);
            RecordProperty("psnr_" + name, std::to_string(psnr));
            std::printf("screen %dx%d, pose %zu: z %.2f m, rotation (%.0f, %.0f, %.0f): PSNR %.1f dB\n", screen.width,
                        screen.height, i, poses[i].position.z, poses[i].rotation.x, poses[i].rotation.y,
                        poses[i].rotation.z, psnr);
            if (keep) {
                cv::imwrite(std::string(keep) + "/frame_" + name + ".png", shot);
                cv::imwrite(std::string(keep) + "/capture_" + name + ".png", captured);
            }
            EXPECT_GE(psnr, 30.0) << "pose " << i;
        }
    }
    if (keep) cv::imwrite(std::string(keep) + "/truth.png", truth);
}

}  // namespace
