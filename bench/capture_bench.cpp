// Coloring page capture on the OpenGL ES backend (llvmpipe): a page filmed at 1280 x 960 and tilted, its
// drawing captured into a 512 x 512 texture as a single capture does it (the region's texture coordinates,
// the render camera's draw and the read-back into the saved texture), and the per-render texture-coordinate
// update alone, and what live coloring adds to a frame. Each capture is read back before the clock stops, so the time includes the GPU's work.
#include <benchmark/benchmark.h>

#include "../tools/coloring_art.h"
#include "app/registration.h"
#include "capture/capture_rig.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/screen.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/rendering.h"
#include "platform/tracker/synthetic_camera.h"

namespace {

using namespace arbook;
using namespace arbook::testing;

struct Setup {
    CaptureRig rig;
    bool ok = false;
    std::string error;

    Setup() {
        Log::SetEcho(false);
        Engine::Reset();
        app::ResetAllStatics();
        Paths::SetContent(ARBOOK_CONTENT_DIR);
        app::RegisterAllTypes();
        Screen::SetSize(1280, 960);
        auto gl = gl::GlRenderBackend::Create(error);
        if (!gl) return;
        Rendering::SetBackend(std::move(gl));
        SyntheticScript script;
        script.size = {1280, 960};
        script.pages.push_back({"Coloring", {{0, {0.01f, 0, 0.35f}, {-70, 15, 5}}}});
        const cv::Mat page = coloring_art::DrawingPicture(640, coloring_art::Drawing::House, true);
        SyntheticCamera camera(script, {{"Coloring", {page, {0.2f, 0.2f}}}});
        rig.Build(0.15f, 0.15f);  // square: a 512 x 512 capture
        Mat4 pose;
        camera.PoseAt(script.pages[0], 0, pose);
        rig.page->transform()->SetPositionAndRotation(math::PositionOf(pose), math::RotationOf(pose));
        rig.ShowFrame(camera.Render(0, 1));
        for (int i = 0; i < 3; ++i) Engine::Get().Step(0.02f);
        ok = rig.capture->isInit;
        if (!ok) error = "the capture did not initialise";
    }
    ~Setup() {
        Engine::Reset();
        Rendering::SetBackend(nullptr);
    }
};

void BM_Capture512(benchmark::State& st) {
    Setup s;
    if (!s.ok) {
        st.SkipWithError(s.error.c_str());
        return;
    }
    RegionCapture& capture = *s.rig.capture;
    auto saved = Texture2D::New(512, 512);
    for (auto _ : st) {
        capture.MeshUpdate();
        capture.BeginRenderingToTexture();
        capture.renderCamera->orthographicSize = capture.renderCamera->transform()->lossyScale().y * 5;
        capture.renderCamera->Render();
        RenderTexture::active = capture.renderTexture;
        saved->ReadPixels(Rect{0, 0, 512, 512}, 0, 0);
        saved->Apply();
        RenderTexture::active.Reset();
        capture.StopRenderingToTexture();
    }
    st.counters["width"] = capture.textureResolutionX;
    st.counters["height"] = capture.textureResolutionY;
}
BENCHMARK(BM_Capture512)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// What live coloring adds to a frame: the region's texture coordinates and the render camera's draw into the
// 512 x 512 target (finished by reading one pixel back), no read-back of the capture.
void BM_LiveColoringFrame(benchmark::State& st) {
    Setup s;
    if (!s.ok) {
        st.SkipWithError(s.error.c_str());
        return;
    }
    RegionCapture& capture = *s.rig.capture;
    capture.BeginRenderingToTexture();
    capture.renderCamera->orthographicSize = capture.renderCamera->transform()->lossyScale().y * 5;
    std::vector<Color32> px;
    for (auto _ : st) {
        capture.MeshUpdate();
        capture.renderCamera->Render();
        Rendering::Backend().ReadPixels(capture.renderTexture.get(), {0, 0, 1, 1}, px);
    }
    capture.StopRenderingToTexture();
}
BENCHMARK(BM_LiveColoringFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RegionUvUpdate(benchmark::State& st) {
    Setup s;
    if (!s.ok) {
        st.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : st) s.rig.capture->MeshUpdate();
    st.counters["vertices"] = static_cast<double>(s.rig.capture->vertices.size());
}
BENCHMARK(BM_RegionUvUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
