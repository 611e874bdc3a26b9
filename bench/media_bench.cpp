// Per-frame cost of the media services: particle steps (with and without collisions) and the audio mixer.
#include <benchmark/benchmark.h>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/register_types.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/particles/particle_system.h"
#include "platform/particles/register_types.h"
#include "platform/physics/collider.h"

using namespace arbook;

namespace {

void SetUpEngine() {
    Engine::Reset();
    RegisterCoreTypes(Registry::Get());
    RegisterParticleTypes(Registry::Get());
    RegisterAudioTypes(Registry::Get());
}

// One frame of a system holding `range(0)` particles; range(1) = 1 adds a floor collider to test against.
void BM_ParticleFrame(benchmark::State& state) {
    SetUpEngine();
    const int count = static_cast<int>(state.range(0));
    if (state.range(1)) {
        auto floor = GameObject::Create("floor");
        floor->transform()->SetPosition(Vec3(0, -1000, 0));
        floor->AddComponent<BoxCollider>()->size = Vec3(100, 1, 100);
    }
    auto ps = GameObject::Create("ps")->AddComponent<ParticleSystem>();
    ps->main.maxParticles = count;
    ps->main.startLifetime = 1e6f;
    ps->main.gravityModifier = 1;
    ps->emission.enabled = false;
    ps->collision.enabled = state.range(1) != 0;
    ps->noise.enabled = true;
    ps->Emit(count);
    for (auto _ : state) Engine::Get().Step(0.02f);
    state.SetItemsProcessed(state.iterations() * count);
    Engine::Reset();
}
BENCHMARK(BM_ParticleFrame)->Args({1000, 0})->Args({1000, 1})->Args({10000, 0});

// One frame with `range(0)` sounds playing.
void BM_AudioFrame(benchmark::State& state) {
    SetUpEngine();
    for (int i = 0; i < state.range(0); ++i) {
        AudioVoice v;
        v.item = "item" + std::to_string(i % 13);
        v.length = 60;
        v.loop = true;
        AudioMixer::Get().Start(v);
    }
    for (auto _ : state) Engine::Get().Step(0.02f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::Reset();
}
BENCHMARK(BM_AudioFrame)->Arg(32)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
