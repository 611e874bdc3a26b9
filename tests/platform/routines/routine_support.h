#pragma once
// Shared pieces of the routine tests: a host behaviour and routines that record the frame they resume in.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/routines/register_types.h"
#include "platform/routines/routine.h"
#include "platform/routines/routine_scheduler.h"
#include "support/engine_fixture.h"

namespace arbook::testing {

// A behaviour that runs routines; the test may hook its Update and LateUpdate.
class Host : public Behaviour {
public:
    std::function<void()> onUpdate;
    int lateUpdateFrame = -1;
    int pings = 0;
    std::vector<int> pingFrames;

    void Update() override {
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { lateUpdateFrame = Time::frameCount; }
    void Ping() {
        ++pings;
        pingFrames.push_back(Time::frameCount);
    }
    void Add(int n) { pings += n; }
};

// Counts live routine frames: a routine holds one as a local, so the count drops when its frame is freed.
struct FrameGuard {
    explicit FrameGuard(int* live) : live_(live) { ++*live_; }
    ~FrameGuard() { --*live_; }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
    int* live_;
};

class RoutineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterRoutineTypes(Registry::Get());
        Registry::Get().Class<Host, Behaviour>("Host").Method("Ping", &Host::Ping).Method("Add", &Host::Add);
    }
    void TearDown() override {
        EngineTest::TearDown();
        ResetRoutineStatics();
    }
    // Frames still suspended at the end of a test are freed in TearDown, after the test's locals are gone:
    // their guards count into this member.
    int live = 0;

    static Ref<Host> MakeHost(const std::string& name = "host") {
        return GameObject::Create(name)->AddComponent<Host>();
    }
};

}  // namespace arbook::testing
