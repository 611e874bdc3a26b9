/*
 * Test components that leave a trace of the engine's calls. Each Probe callback appends to one
 * list shared by all probes, so their relative order can be compared; nothing here empties that
 * list between tests.
 */
#pragma once
// A component that records every lifecycle call it gets, as "name:Call".
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace arbook::testing {

inline std::vector<std::string>& Calls() {
    // A static inside an inline function is one object for the whole program, however many source
    // files include this header.
    static std::vector<std::string> calls;
    return calls;
}

class Probe : public Behaviour {
public:
    std::string label = "probe";
    int counter = 0;
    // Hooks run after their call is recorded, so entries caused by a hook follow the entry of the
    // callback that ran it.
    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onAwake;
    std::function<void(Probe&)> onStart;
    std::function<void(Probe&)> onEnable;

    void Awake() override {
        Record("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override {
        Record("OnEnable");
        if (onEnable) onEnable(*this);
    }
    void Start() override {
        Record("Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        Record("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Record("LateUpdate"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }
    void OnApplicationPause(bool p) override { Record(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Record(f ? "Focus" : "Blur"); }
    // Bump and Add change only the counter and record nothing.
    void Bump() { ++counter; }
    void Add(int n) { counter += n; }

private:
    void Record(const char* what) { Calls().push_back(label + ":" + what); }
};

// Only an Update: the engine must not call anything else on it.
class UpdateOnly : public Behaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

}  // namespace arbook::testing
