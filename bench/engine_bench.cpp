// Engine::Step over 1,000 objects with 3 components each, beside a plain loop of virtual calls over
// the same components; and loading a 1,000-object scene file.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"

using namespace arbook;

namespace {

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

void Populate() {
    Engine::Reset();
    for (int i = 0; i < 1000; ++i) {
        auto go = GameObject::Create("o" + std::to_string(i));
        go->AddComponent<EmptyA>();
        go->AddComponent<EmptyB>();
        go->AddComponent<EmptyC>();
    }
    Engine::Get().Step(0.016f);  // everything started
}

void BM_EngineStep_1000x3(benchmark::State& state) {
    Populate();
    for (auto _ : state) Engine::Get().Step(0.016f);
    state.SetItemsProcessed(state.iterations() * 3000);
    Engine::Reset();
}
BENCHMARK(BM_EngineStep_1000x3);

void BM_PlainVirtualLoop_3000(benchmark::State& state) {
    Populate();
    std::vector<Component*> comps;
    for (GameObject* root : Engine::Get().Roots())
        for (const auto& c : root->components())
            if (c->callbackMask() & lifecycle::kUpdate) comps.push_back(c.get());
    for (auto _ : state)
        for (Component* c : comps) c->Update();
    state.SetItemsProcessed(state.iterations() * static_cast<long>(comps.size()));
    Engine::Reset();
}
BENCHMARK(BM_PlainVirtualLoop_3000);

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

void BM_LoadScene_1000Objects(benchmark::State& state) {
    Engine::Reset();
    RegisterCoreTypes(Registry::Get());
    Registry::Get().Class<EmptyB, Behaviour>("EmptyB").Field("speed", &EmptyB::speed);
    Registry::Get().Class<EmptyC, Behaviour>("EmptyC").Field("label", &EmptyC::label);
    Engine::Get().RegisterSceneText("Big", SceneText(1000));
    for (auto _ : state) {
        if (!Engine::Get().LoadSceneNow("Big")) state.SkipWithError("scene did not load");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    Engine::Reset();
}
BENCHMARK(BM_LoadScene_1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
