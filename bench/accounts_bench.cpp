// Cost of the step progress text that every newly completed step rewrites whole (goal: well under
// 1 ms, a small part of a frame, even for a child who finished 1,000 steps).
#include <benchmark/benchmark.h>

#include <string>

#include "accounts/progress_data.h"

using namespace arbook;

namespace {

// A child who has completed every step: `experiments` experiments of `steps` steps each.
ExperimentProgressData Finished(int experiments, int steps) {
    ExperimentProgressData d;
    for (int e = 0; e < experiments; ++e) {
        Experiment x{100, {}};
        for (int s = 1; s <= steps; ++s) x.ExperimentViewedList.push_back(std::to_string(s));
        d.Experiments.Set("Experiment" + std::to_string(e), std::move(x));
    }
    d.CurrentTotalCount = experiments * steps;
    d.TotalProgress = 100;
    return d;
}

void BM_EncodeProgress(benchmark::State& state) {
    const auto d = Finished(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = ToJsonText(d);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
}

void BM_DecodeProgress(benchmark::State& state) {
    const std::string text = ToJsonText(Finished(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    for (auto _ : state) benchmark::DoNotOptimize(ProgressFromJsonText(text));
}

}  // namespace

// The content's app (10 experiments, 25 steps in all, about 3 each) and a large one.
BENCHMARK(BM_EncodeProgress)->Args({10, 3})->Args({100, 10})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeProgress)->Args({10, 3})->Args({100, 10})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
