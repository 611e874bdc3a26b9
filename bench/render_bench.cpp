// The OpenGL ES backend on Mesa's llvmpipe: one 1280 x 720 stereo frame of the AR test scene (the camera
// image behind, page 1's print and the rocket, the reticle, back button and fade canvases; two eye cameras
// side by side), at 1 rendering thread and at all of them (LP_NUM_THREADS, read when the context starts);
// and the read-back of a 512 x 512 render texture. Each frame is finished (a pixel read back) before the
// clock stops, so the time is the GPU's work too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "app/registration.h"
#include "platform/cloud/app.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/screen.h"
#include "platform/core/script_actions.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/gl/gl_context.h"
#include "platform/render/render_texture.h"
#include "platform/render/rendering.h"
#include "platform/render/screenshots.h"

namespace {

using namespace arbook;

bool StartGl(int threads, std::string& error) {
    Rendering::SetBackend(nullptr);
    gl::Context::EndDisplay();  // so the driver reads LP_NUM_THREADS anew
    if (threads > 0) setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    else unsetenv("LP_NUM_THREADS");
    auto gl = gl::GlRenderBackend::Create(error);
    if (!gl) return false;
    Rendering::SetBackend(std::move(gl));
    return true;
}

void Finish() {
    std::vector<Color32> px;
    Rendering::Backend().ReadPixels(nullptr, {0, 0, 1, 1}, px);
}

void BM_StereoArFrame(benchmark::State& st) {
    const int threads = static_cast<int>(st.range(0));
    Log::SetEcho(false);
    Engine::Reset();
    app::ResetAllStatics();
    Paths::SetContent(ARBOOK_CONTENT_DIR);
    app::RegisterAllTypes();
    Screen::SetSize(1280, 720);
    std::string error;
    if (!StartGl(threads, error)) {
        st.SkipWithError(("no OpenGL ES context: " + error).c_str());
        return;
    }
    if (!Engine::Get().LoadSceneNow("ARTest")) {
        st.SkipWithError("the AR test scene does not load");
        return;
    }
    // Page 1 in view, its intro over, the rocket out; the view split into two eyes.
    const auto* page = ScriptActions::Find("page");
    nlohmann::json show{{"do", "page"}, {"target", "Page1"}, {"position", {0, 0, 0.5}}};
    if (!page || !page->run(show, error)) {
        st.SkipWithError(("page 1 cannot be shown: " + error).c_str());
        return;
    }
    for (int i = 0; i < 240; ++i) Engine::Get().Step(1.0f / 60);
    if (auto content = GameObject::Find("Page1/Content")) content->SetActive(true);
    auto left = GameObject::Find("ARCamera")->GetComponent<Camera>();
    left->rect = {0, 0, 0.5f, 1};
    left->transform()->SetPosition({-0.032f, 0, 0});
    auto rightGo = GameObject::Create("RightEye");
    auto right = rightGo->AddComponent<Camera>();
    right->rect = {0.5f, 0, 0.5f, 1};
    right->depth = 1;
    right->clearFlags = left->clearFlags;
    right->nearClipPlane = left->nearClipPlane;
    right->transform()->SetPosition({0.032f, 0, 0});
    Engine::Get().Step(1.0f / 60);
    Finish();
    // ARBOOK_BENCH_SHOTS=DIR keeps a picture of the frame measured, to see what is drawn.
    if (const char* dir = std::getenv("ARBOOK_BENCH_SHOTS"))
        Screenshots::WriteScreen(std::string(dir) + "/stereo_ar_frame.png", error);
    for (auto _ : st) {
        Engine::Get().Step(1.0f / 60);
        Finish();
    }
    st.counters["threads"] = threads > 0 ? threads : static_cast<double>(std::thread::hardware_concurrency());
    cloud::App::DestroyAll();
    Engine::Reset();
    app::ResetAllStatics();
}
BENCHMARK(BM_StereoArFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->ArgName("threads");

void BM_ReadBack512(benchmark::State& st) {
    Log::SetEcho(false);
    Engine::Reset();
    app::ResetAllStatics();
    app::RegisterAllTypes();
    std::string error;
    if (!StartGl(0, error)) {
        st.SkipWithError(("no OpenGL ES context: " + error).c_str());
        return;
    }
    auto rt = RenderTexture::New(512, 512, 24);
    auto cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->targetTexture = rt;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0.2f, 0.4f, 0.8f, 1};
    Engine::Get().Step(1.0f / 60);
    std::vector<Color32> px;
    if (!Rendering::Backend().ReadPixels(rt.get(), {0, 0, 512, 512}, px) || !(px[1000] == Color32{51, 102, 204, 255})) {
        st.SkipWithError("the render texture does not hold what its camera drew");
        return;
    }
    for (auto _ : st) {
        if (!Rendering::Backend().ReadPixels(rt.get(), {0, 0, 512, 512}, px)) {
            st.SkipWithError("read-back failed");
            break;
        }
        benchmark::DoNotOptimize(px.data());
    }
    st.SetBytesProcessed(st.iterations() * 512 * 512 * 4);
    Engine::Reset();
    app::ResetAllStatics();
}
BENCHMARK(BM_ReadBack512)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
