// The render step through the test backend, PNG encoding of a capture, and camera projection.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/register_types.h"
#include "platform/render/camera.h"
#include "platform/render/register_types.h"
#include "platform/render/rendering.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

using namespace arbook;

namespace {

// One camera looking at n quads, half of them outside its view.
void BM_RenderFrame(benchmark::State& state) {
    Engine::Reset();
    ResetRenderStatics();
    auto cam = GameObject::Create("cam")->AddComponent<Camera>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto q = CreatePrimitive(PrimitiveType::Quad);
        q->transform()->SetPosition({(i % 2 ? 1.0f : 1000.0f), 0, 5});
    }
    for (auto _ : state) Rendering::RenderFrame();
    state.SetItemsProcessed(state.iterations() * n);
    Engine::Reset();
}
BENCHMARK(BM_RenderFrame)->Arg(100)->Arg(1000);

void BM_EncodePng512(benchmark::State& state) {
    auto tex = Texture2D::New(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) tex->SetPixel(x, y, {x / 511.0f, y / 511.0f, 0.5f, 1});
    for (auto _ : state) benchmark::DoNotOptimize(tex->EncodeToPNG());
}
BENCHMARK(BM_EncodePng512)->Unit(benchmark::kMillisecond);

// The per-vertex work of projecting a capture region every camera render.
void BM_WorldToViewport(benchmark::State& state) {
    Engine::Reset();
    auto cam = GameObject::Create("cam")->AddComponent<Camera>();
    Vec3 p{0.1f, 0.2f, 5};
    for (auto _ : state) {
        benchmark::DoNotOptimize(cam->WorldToViewportPoint(p));
        p.x += 1e-6f;
    }
    Engine::Reset();
}
BENCHMARK(BM_WorldToViewport);

}  // namespace

BENCHMARK_MAIN();
