// The headless AR run as `arbook play --scene ARTest --headless --script content/scripts/ar_spine.json`
// runs it: 10,000 frames of 1/60 s with the spine script's pages, gaze and taps. Loading is not timed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/play_script.h"
#include "app/registration.h"
#include "platform/cloud/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/time.h"

namespace {

std::string ContentDir() {
    const char* other = std::getenv("ARBOOK_BENCH_CONTENT");
    return other && *other ? other : ARBOOK_CONTENT_DIR;
}

using namespace arbook;

void BM_HeadlessArRun(benchmark::State& st) {
    const int frames = static_cast<int>(st.range(0));
    Log::SetEcho(false);
    for (auto _ : st) {
        st.PauseTiming();
        Engine::Reset();
        app::ResetAllStatics();
        Log::Clear();
        // ARBOOK_BENCH_CONTENT: another content folder (an older one, to compare builds on the same scene).
        Paths::SetContent(ContentDir());
        app::RegisterAllTypes();
        app::PlayScript script;
        std::string error;
        if (!script.Load(ContentDir() + "/scripts/ar_spine.json", error) ||
            !Engine::Get().LoadSceneNow("ARTest")) {
            st.SkipWithError(("the AR run cannot start: " + error).c_str());
            break;
        }
        st.ResumeTiming();
        for (int i = 0; i < frames; ++i) {
            script.RunDue(Time::time);
            Engine::Get().Step(1.0f / 60);
        }
        st.PauseTiming();
        cloud::App::DestroyAll();
        Engine::Reset();
        app::ResetAllStatics();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * frames);
}
BENCHMARK(BM_HeadlessArRun)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
