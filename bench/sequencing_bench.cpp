// Cost of a frame with many live tweens or waiting routines (goal: under 1 ms per frame for 10,000 of
// either). "per_item" is the frame time divided by the number of tweens or routines.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/routines/register_types.h"
#include "platform/routines/routine.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/tweens/register_types.h"
#include "platform/tweens/tween.h"

using namespace arbook;

namespace {

constexpr float kDt = 1.0f / 60;

class Host : public Behaviour {};

void Fresh() {
    Engine::Reset();
    Registry& r = Registry::Get();
    RegisterCoreTypes(r);
    RegisterRoutineTypes(r);
    RegisterTweenTypes(r);
}

void PerItem(benchmark::State& state, int items) {
    state.counters["per_item"] = benchmark::Counter(
        static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Frames(benchmark::State& state) {
    Engine::Get().Step(kDt);  // everything made above starts advancing
    for (auto _ : state) Engine::Get().Step(kDt);
}

// The frame with nothing in it, for comparison.
void BM_EmptyFrame(benchmark::State& state) {
    Fresh();
    Frames(state);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// Every object rocks its scale back and forth without end, eased.
void BM_LiveTweens(benchmark::State& state) {
    Fresh();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto go = GameObject::Create("t");
        Tween::Scale(go, Vec3(2), 0.5f + 0.01f * static_cast<float>(i % 50))
            .SetEase(Ease::InOutSine)
            .SetLoopPingPong();
    }
    Frames(state);
    PerItem(state, n);
    Fresh();
}
BENCHMARK(BM_LiveTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Value tweens (the reticle's fill and the like): no transform, a callback per update.
void BM_ValueTweens(benchmark::State& state) {
    Fresh();
    const int n = static_cast<int>(state.range(0));
    auto owner = GameObject::Create("owner");
    std::vector<float> sink(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        float* out = &sink[static_cast<std::size_t>(i)];
        Tween::Value(owner, 0.f, 1.f, 1, [out](float v) { *out = v; }).SetLoopClamp();
    }
    Frames(state);
    PerItem(state, n);
    Fresh();
}
BENCHMARK(BM_ValueTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

Routine EveryFrame(int* n) {
    for (;;) {
        co_await NextFrame{};
        ++*n;
    }
}

Routine LongWait() {
    for (;;) co_await Seconds(1e6f);
}

Routine WaitForFlag(const bool* flag) {
    for (;;) co_await Until([flag] { return *flag; });
}

// Scheduler routines resumed every frame.
void BM_SchedulerRoutinesEveryFrame(benchmark::State& state) {
    Fresh();
    const int n = static_cast<int>(state.range(0));
    int ticks = 0;
    for (int i = 0; i < n; ++i) RoutineScheduler::Run(EveryFrame(&ticks), nullptr);
    Frames(state);
    benchmark::DoNotOptimize(ticks);
    PerItem(state, n);
    Fresh();
}
BENCHMARK(BM_SchedulerRoutinesEveryFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scheduler routines of owner objects, waiting out a long time: counted down, liveness checked, not resumed.
void BM_SchedulerRoutinesWaitingSeconds(benchmark::State& state) {
    Fresh();
    const int n = static_cast<int>(state.range(0));
    std::vector<Ref<GameObject>> owners;
    for (int i = 0; i < n; ++i) {
        owners.push_back(GameObject::Create("owner"));
        RoutineScheduler::Run(LongWait(), owners.back());
    }
    Frames(state);
    PerItem(state, n);
    Fresh();
}
BENCHMARK(BM_SchedulerRoutinesWaitingSeconds)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scheduler routines whose condition is checked every frame and never holds.
void BM_SchedulerRoutinesWaitingCondition(benchmark::State& state) {
    Fresh();
    const int n = static_cast<int>(state.range(0));
    bool flag = false;
    for (int i = 0; i < n; ++i) RoutineScheduler::Run(WaitForFlag(&flag), nullptr);
    Frames(state);
    PerItem(state, n);
    Fresh();
}
BENCHMARK(BM_SchedulerRoutinesWaitingCondition)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A behaviour's own routines, one per object, resumed every frame.
void BM_ComponentRoutinesEveryFrame(benchmark::State& state) {
    Fresh();
    const int n = static_cast<int>(state.range(0));
    int ticks = 0;
    for (int i = 0; i < n; ++i) GameObject::Create("h")->AddComponent<Host>()->StartRoutine(EveryFrame(&ticks));
    Frames(state);
    benchmark::DoNotOptimize(ticks);
    PerItem(state, n);
    Fresh();
}
BENCHMARK(BM_ComponentRoutinesEveryFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A behaviour's own routines waiting out a long time.
void BM_ComponentRoutinesWaitingSeconds(benchmark::State& state) {
    Fresh();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::Create("h")->AddComponent<Host>()->StartRoutine(LongWait());
    Frames(state);
    PerItem(state, n);
    Fresh();
}
BENCHMARK(BM_ComponentRoutinesWaitingSeconds)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
