// The per-frame cost of the tracking layer: one camera frame through the tracker with pages in view, and the
// camera background taking the frame's image.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/tracker/camera_background.h"
#include "platform/tracker/register_types.h"
#include "platform/tracker/scripted_backend.h"
#include "platform/tracker/tracker.h"
#include "platform/tracker/tracker_camera.h"

namespace {

using namespace arbook;

// Times the tracker's update for a camera frame, alone and followed by handing the result to the
// camera background. Setup builds the whole chain in order: clean engine and tracker state,
// registered types, a target file written and loaded, a synthetic frame source started, and pages
// shown through the scripted backend. The benchmarks then draw states from the Tracker singleton
// in their timed loops.
void Setup(int width, int height, int pages) {
    Engine::Reset();
    Log::Clear();
    RegisterCoreTypes(Registry::Get());
    ResetTrackerStatics();
    RegisterTrackerTypes(Registry::Get());
    auto dir = std::filesystem::temp_directory_path() / "arbook-bench-tracker";
    std::filesystem::create_directories(dir);
    std::string text = R"({"format": 1, "targets": [)";
    for (int i = 0; i < pages; ++i) {
        if (i) text += ",";
        text += R"({"name": "Page)";
        text += std::to_string(i);
        text += R"(", "image": "p.png", "size": [0.21, 0.297]})";
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tracker is given the path.
    std::ofstream(dir / "Pages.json") << text << "]}";
    Tracker& tracker = Tracker::Instance();
    tracker.StartTracker();
    tracker.AddTrackerData((dir / "Pages.json").string(), false);
    tracker.LoadTrackerData();
    TrackerCamera::Instance().SetFrameSource(std::make_unique<SyntheticTrackerFrames>(width, height));
    TrackerCamera::Instance().Start();
    // These names must match those written to the target file, Page0 upwards. All pages share one
    // pose.
    for (int i = 0; i < pages; ++i)
        ScriptedTrackerBackend::Current()->ShowPage("Page" + std::to_string(i),
                                                    math::TRS(Vec3(0, 0, 1), math::Identity(), Vec3(1)));
}

void BM_UpdateState(benchmark::State& st) {
    Setup(640, 480, static_cast<int>(st.range(0)));
    for (auto _ : st) benchmark::DoNotOptimize(Tracker::Instance().UpdateState());
    Engine::Reset();
}
BENCHMARK(BM_UpdateState)->Arg(1)->Arg(3)->Arg(20);

void BM_UpdateStateAndDrawBackground(benchmark::State& st) {
    const int w = static_cast<int>(st.range(0));
    const int h = static_cast<int>(st.range(1));
    Setup(w, h, 1);
    // Created after Setup, which begins by resetting the engine.
    auto background = GameObject::Create("ARCamera")->AddComponent<CameraBackgroundBehaviour>();
    for (auto _ : st) {
        auto state = Tracker::Instance().UpdateState();
        background->UpdateFrame(*state);
        benchmark::DoNotOptimize(background->pixels().data());
    }
    // Counts four bytes a pixel, so a 640 x 480 frame adds 1,228,800 bytes. The cast keeps the
    // product in 64 bits.
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(w) * h * 4);
    Engine::Reset();
}
BENCHMARK(BM_UpdateStateAndDrawBackground)->Args({640, 480})->Args({1280, 720});

}  // namespace

BENCHMARK_MAIN();
