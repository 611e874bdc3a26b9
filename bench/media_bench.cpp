// Per-frame cost of the media services: particle steps (with and without collisions), the audio mixer, and
// animation clips moving transforms.
#include <benchmark/benchmark.h>

#include "platform/animation/animation.h"
#include "platform/animation/register_types.h"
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
    ResetAnimationStatics();
    RegisterAnimationTypes(Registry::Get());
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

// A clip like an animal's: a turn and a breath of the object itself, and a swing of each of three parts,
// five keys a curve, through `interpolation`.
Ref<AnimationClip> BenchClip(const std::string& name, CurveInterpolation interpolation, float amplitude) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = 3;
    clip->loop = true;
    auto add = [&](const std::string& path, CurveProperty property, Vec3 rest, Vec3 swing) {
        TransformCurve c;
        c.path = path;
        c.property = property;
        c.interpolation = interpolation;
        for (int k = 0; k < 5; ++k) {
            c.times.push_back(0.75f * static_cast<float>(k));
            const Vec3 v = rest + swing * (k % 2 ? amplitude : 0.0f);
            c.values.push_back(property == CurveProperty::Rotation ? AsVec4(math::Euler(v)) : Vec4(v, 0));
            c.inTangents.emplace_back(0);
            c.outTangents.emplace_back(0);
        }
        c.AlignRotations();
        clip->curves.push_back(std::move(c));
    };
    add("", CurveProperty::EulerAngles, {0, 0, 0}, {0, 8, 0});
    add("", CurveProperty::Scale, {1, 1, 1}, {0.02f, 0.04f, 0.02f});
    add("Head", CurveProperty::Position, {0, 1, -0.5f}, {0, 0.2f, -0.2f});
    add("Head", CurveProperty::Rotation, {0, 0, 0}, {20, 0, 0});
    add("Tail", CurveProperty::Rotation, {0, 0, 0}, {0, 35, 0});
    AssetDatabase::Put(typeid(AnimationClip), "animations/" + name, clip);
    return AssetDatabase::Load<AnimationClip>("animations/" + name);
}

// One frame of `range(0)` animated objects (each with a head and a tail) playing one clip, or (range(2) = 1)
// in a long cross-fade between two (both sampled and blended every frame); range(1) is the interpolation
// (0 step, 1 linear, 2 cubic).
void BM_AnimationFrame(benchmark::State& state) {
    SetUpEngine();
    const auto interpolation = static_cast<CurveInterpolation>(state.range(1));
    auto idle = BenchClip("idle", interpolation, 1);
    auto active = BenchClip("active", interpolation, 2);
    for (int i = 0; i < state.range(0); ++i) {
        auto animal = GameObject::Create("animal" + std::to_string(i));
        GameObject::Create("Head", animal->transform());
        GameObject::Create("Tail", animal->transform());
        auto a = animal->AddComponent<Animation>();
        a->clips = {idle, active};
        a->Play("idle");
        if (state.range(2)) a->CrossFade("active", 1e6f);  // still fading for the whole run
    }
    Engine::Get().Step(0.02f);
    for (auto _ : state) Engine::Get().Step(0.02f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::Reset();
}
BENCHMARK(BM_AnimationFrame)
    ->Args({100, 0, 0})->Args({100, 1, 0})->Args({100, 2, 0})->Args({100, 1, 1})->Args({1000, 1, 0});

BENCHMARK_MAIN();
