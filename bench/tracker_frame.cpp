// The per-frame cost of the tracking layer: one camera frame through the tracker with pages in view, and the
// camera background taking the frame's image; and the image tracker following a spread of two pages while a
// third comes into view, among 20 and 1000 pages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <opencv2/imgproc.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/tracker/camera_background.h"
#include "platform/tracker/image_tracker.h"
#include "platform/tracker/register_types.h"
#include "platform/tracker/scripted_backend.h"
#include "platform/tracker/synthetic_book.h"
#include "platform/tracker/tracker.h"
#include "platform/tracker/tracker_camera.h"

namespace {

using namespace arbook;

// Times are the calling thread's CPU time: what the work costs, however busy the machine is with other work.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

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

// A spread (Page1 and Page2 side by side, 0.55 m away) held by a wandering hand, and Page3 sliding in from the
// right. Counters: the median and 95th percentile of a frame followed by alignment alone with all three pages
// reported, and the median of a frame in which detection also ran (every 8th, and when a page was in doubt).
void BM_ImageTracker_SpreadAndAThirdPage(benchmark::State& st) {
    cv::setNumThreads(1);
    const int count = static_cast<int>(st.range(0));
    std::vector<std::shared_ptr<const PageModel>> models;
    std::map<std::string, SyntheticCamera::PagePicture> pictures;
    DrawLargeBook(count, 100, {}, [&](const std::string& name, const cv::Mat& picture) {
        auto m = std::make_shared<PageModel>();
        std::string error;
        if (BuildPageModel(picture, name, cv::Size2f(0.21f, 0.297f), *m, error)) models.push_back(m);
        if (pictures.size() < 3) pictures[name] = {picture, cv::Size2f(0.21f, 0.297f)};
    });
    SyntheticScript script = WanderingScript({}, 9, 1, CameraEffects{}, 0);
    const auto track = [](const std::string& name, float x0, float x1, float sway) {
        SyntheticPageTrack t{name, {}};
        for (int k = 0; k <= 4; ++k) {
            SyntheticPose p;
            p.at = k;
            p.position = Vec3(x0 + (x1 - x0) * k / 4.0f + sway * (k % 2), 0.01f * (k % 3), 0.55f);
            p.rotation = Vec3(-90.0f + 3.0f * (k % 2), 0, 2.0f * (k % 3));
            t.keys.push_back(p);
        }
        return t;
    };
    script.pages = {track("Page1", -0.108f, -0.098f, 0.004f), track("Page2", 0.108f, 0.118f, 0.004f),
                    track("Page3", 0.55f, 0.33f, 0.0f)};
    const SyntheticCamera camera(script, pictures);
    std::vector<cv::Mat> frames;
    for (int f = 0; f < 120; ++f) {
        cv::Mat grey;
        cv::cvtColor(camera.Render(f / 30.0, f), grey, cv::COLOR_BGR2GRAY);
        frames.push_back(grey);
    }
    ImageTracker tracker;
    tracker.SetPages(models);
    std::vector<double> aligned, detected;
    for (auto _ : st) {
        tracker.Forget();
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const double start = CpuSeconds();
            const auto pages = tracker.Process(frames[f], f / 30.0, camera.intrinsics());
            const double ms = 1000 * (CpuSeconds() - start);
            if (pages.size() == 3) (tracker.stats().ranDetection ? detected : aligned).push_back(ms);
        }
    }
    const auto quantile = [](std::vector<double> v, double q) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[static_cast<std::size_t>(q * (v.size() - 1))];
    };
    st.counters["ms_3_pages_tracked_median"] = quantile(aligned, 0.5);
    st.counters["ms_3_pages_tracked_p95"] = quantile(aligned, 0.95);
    st.counters["ms_3_pages_detect_median"] = quantile(detected, 0.5);
    st.counters["frames_3_pages"] = static_cast<double>(aligned.size() + detected.size()) / st.iterations();
}
BENCHMARK(BM_ImageTracker_SpreadAndAThirdPage)->Arg(20)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
