// Engine::Step over 1k, 10k and 100k components (three per object), beside a plain loop of virtual
// calls over the same components; and loading a 1,000-object scene file.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"

using namespace arbook;

namespace {

// Compares the cost of an engine frame over many almost idle components with a bare loop of the
// same Update calls, and times the loading of a generated scene text. Both frame benchmarks fill
// the global Engine through Populate, so equal arguments give them equal component sets. The
// Engine outlives a benchmark, so each one resets it before filling it and again at the end.
// ClobberMemory gives the otherwise empty Update bodies an effect the compiler has to respect.
class EmptyA : public Behaviour {
public:
    void Update() override { benchmark::ClobberMemory(); }
};
class EmptyB : public Behaviour {
public:
    float speed = 1;
    void Update() override { benchmark::ClobberMemory(); }
};
class EmptyC : public Behaviour {
public:
    std::string label;
    void Update() override { benchmark::ClobberMemory(); }
};

// The object in go carries over between turns, so indices 3k, 3k+1 and 3k+2 land on object k. With
// 1,000 components the last object, o333, holds only an EmptyA.
void Populate(int components) {
    Engine::Reset();
    Ref<GameObject> go;
    for (int i = 0; i < components; ++i) {
        if (i % 3 == 0) go = GameObject::Create("o" + std::to_string(i / 3));
        if (i % 3 == 0) go->AddComponent<EmptyA>();
        else if (i % 3 == 1) go->AddComponent<EmptyB>();
        else go->AddComponent<EmptyC>();
    }
    Engine::Get().Step(0.016f);  // everything started
}

void BM_EngineStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Populate(n);
    for (auto _ : state) Engine::Get().Step(0.016f);
    state.SetItemsProcessed(state.iterations() * n);
    Engine::Reset();
}
BENCHMARK(BM_EngineStep)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PlainVirtualLoop(benchmark::State& state) {
    Populate(static_cast<int>(state.range(0)));
    std::vector<Component*> comps;
    // The pointers are gathered before the clock runs, so the timed loop holds nothing but the
    // calls. Populate creates its objects without a parent, so walking the roots reaches them.
    for (GameObject* root : Engine::Get().Roots())
        for (const auto& c : root->components())
            if (c->callbackMask() & lifecycle::kUpdate) comps.push_back(c.get());
    for (auto _ : state)
        for (Component* c : comps) c->Update();
    state.SetItemsProcessed(state.iterations() * static_cast<long>(comps.size()));
    Engine::Reset();
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(1000)->Arg(10000)->Arg(100000);

std::string SceneText(int objects) {
    std::string s = R"({"format": 1, "scene": "Big", "objects": [)";
    for (int i = 0; i < objects; ++i) {
        if (i) s += ",";
        s += R"({"id": "o)" + std::to_string(i) + R"(", "name": "Object )" + std::to_string(i) +
             R"(", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [)" +
             R"({"type": "EmptyB", "fields": {"speed": 2.5}}, {"type": "EmptyC", "fields": {"label": "x"}}]})";
    }
    return s + "]}";
}

// A scene of N objects loaded again and again: the time should grow with N and no faster.
void BM_LoadScene(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    Engine::Reset();
    RegisterCoreTypes(Registry::Get());
    // The registered names must match the "type" and "fields" strings that SceneText writes.
    Registry::Get().Class<EmptyB, Behaviour>("EmptyB").Field("speed", &EmptyB::speed);
    Registry::Get().Class<EmptyC, Behaviour>("EmptyC").Field("label", &EmptyC::label);
    // The text is built and registered once, outside the timed loop.
    Engine::Get().RegisterSceneText("Big", SceneText(objects));
    for (auto _ : state) {
        if (!Engine::Get().LoadSceneNow("Big")) state.SkipWithError("scene did not load");
    }
    state.SetItemsProcessed(state.iterations() * objects);
    Engine::Reset();
}
BENCHMARK(BM_LoadScene)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
