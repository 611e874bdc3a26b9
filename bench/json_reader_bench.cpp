// The line-tracking JSON reader on deep input: time, and the peak of memory it holds, per input size.
// "deep" nests as far as the input goes (refused at the depth limit); "at_limit" nests as deep as is
// allowed and fills the innermost list, so every value's line is kept under a long pointer.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/core/json_lines.h"

namespace {
std::atomic<long long> g_live{0}, g_peak{0};
void Track(long long delta) {
    const long long now = g_live += delta;
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {}
}
}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    Track(static_cast<long long>(malloc_usable_size(p)));
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    Track(-static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

std::string Deep(std::size_t bytes) {
    const std::size_t levels = bytes / 8;  // {"a":[ and ]} per level, about 8 bytes
    std::string s;
    for (std::size_t i = 0; i < levels; ++i) s += "{\"a\":[";
    for (std::size_t i = 0; i < levels; ++i) s += "]}";
    return s;
}

std::string AtLimit(std::size_t bytes) {
    const int levels = arbook::kMaxJsonDepth / 2 - 1;
    std::string s;
    for (int i = 0; i < levels; ++i) s += "{\"key\":[";
    std::string tail;
    for (int i = 0; i < levels; ++i) tail += "]}";
    s += "0";
    while (s.size() + tail.size() + 2 < bytes) s += ",0";
    return s + tail;
}

void Run(benchmark::State& state, const std::string& text) {
    long long peak = 0;
    for (auto _ : state) {
        const long long before = g_live.load();
        g_peak = before;
        arbook::JsonWithLines doc;
        std::string error;
        benchmark::DoNotOptimize(arbook::ParseJsonWithLines(text, doc, error));
        peak = std::max(peak, g_peak.load() - before);
    }
    state.counters["input_bytes"] = static_cast<double>(text.size());
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["peak_per_input_byte"] = static_cast<double>(peak) / static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}

void BM_ReaderDeep(benchmark::State& state) { Run(state, Deep(static_cast<std::size_t>(state.range(0)))); }
void BM_ReaderAtLimit(benchmark::State& state) { Run(state, AtLimit(static_cast<std::size_t>(state.range(0)))); }

BENCHMARK(BM_ReaderDeep)->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReaderAtLimit)->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
