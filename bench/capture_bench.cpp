// Coloring page capture on the OpenGL ES backend (llvmpipe): a page filmed at 1280 x 960 and tilted, its
// drawing captured into a 512 x 512 texture as a single capture does it (the region's texture coordinates,
// the render camera's draw and the read-back into the saved texture), and the per-render texture-coordinate
// update alone, and what live coloring adds to a frame: the region's draw, and the AR camera's frame with the
// house model wearing the live capture through its lookup texture against the same frame without live
// coloring (the model plain lit). Each draw is finished by a read-back before the clock stops, so the time
// includes the GPU's work.
#include <benchmark/benchmark.h>

#include "../tools/coloring_art.h"
#include "app/registration.h"
#include "capture/capture_rig.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/asset.h"
#include "platform/core/screen.h"
#include "platform/render/model.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/rendering.h"
#include "platform/render/screenshots.h"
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

// The AR camera's frame (the camera image and the house model on the page, as the coloring page shows it),
// with live coloring on or off (arg 0: the region drawn into its target before the frame, the model wearing
// it through the lookup texture) and the lookup on or off (arg 1). Live coloring's cost is (1, 1) - (0, 0).
void BM_ArFrameWithModel(benchmark::State& st) {
    Setup s;
    if (!s.ok) {
        st.SkipWithError(s.error.c_str());
        return;
    }
    const bool live = st.range(0) != 0, lookup = st.range(1) != 0;
    RegionCapture& capture = *s.rig.capture;
    auto house = GameObject::Create("House");
    house->SetActive(false);
    house->transform()->SetParent(s.rig.page->transform(), false);
    house->transform()->SetLocalPosition({0, 0.01f, -0.05f});
    house->transform()->SetLocalRotation(math::Euler(90, 0, 0));
    house->transform()->SetLocalScale(Vec3(0.18f));
    house->AddComponent<ModelInstance>()->model = AssetDatabase::Load<Model>("models/House");
    auto receiver = house->AddComponent<CaptureReceiver>();
    receiver->regionCapture = s.rig.capture;
    if (lookup) receiver->lookupTexture = AssetDatabase::Load<Texture2D>("images/lookups/House");
    house->SetActive(true);
    capture.BeginRenderingToTexture();
    capture.renderCamera->orthographicSize = capture.renderCamera->transform()->lossyScale().y * 5;
    capture.renderCamera->Render();
    for (const auto& r : capture.renderersToTarget) r->material()->SetMainTexture(capture.renderTexture);
    if (!live) capture.StopRenderingToTexture();
    std::vector<Color32> px;
    for (auto _ : st) {
        if (live) {
            capture.MeshUpdate();
            capture.renderCamera->Render();
        }
        s.rig.arCamera->Render();
        Rendering::Backend().ReadPixels(nullptr, {0, 0, 1, 1}, px);
    }
    // ARBOOK_BENCH_SHOTS=DIR keeps a picture of the frame measured, to see what is drawn.
    if (const char* dir = std::getenv("ARBOOK_BENCH_SHOTS")) {
        std::string error;
        Screenshots::WriteScreen(std::string(dir) + "/coloring_frame_" + std::to_string(st.range(0)) +
                                     std::to_string(st.range(1)) + ".png",
                                 error);
    }
    if (live) capture.StopRenderingToTexture();
}
BENCHMARK(BM_ArFrameWithModel)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
