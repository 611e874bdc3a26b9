// The frame order and object lifetime, proven by a probe that records its calls.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/engine_service.h"
#include "probe.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;
using Strings = std::vector<std::string>;

namespace {

// Records the frame steps that services see.
class StepProbe : public EngineService {
public:
    // Services and probes write to the same Calls() list, which is what makes their order relative
    // to each other visible.
    void SchedulerStep() override { Calls().push_back("svc:Scheduler"); }
    void ComponentRoutineStep() override { Calls().push_back("svc:Routines"); }
    void RenderStep() override { Calls().push_back("svc:Render"); }
    void EndOfFrameStep() override { Calls().push_back("svc:EndOfFrame"); }
};

class Lifecycle : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list outlives a single test, so it starts empty here, after the engine's own setup.
        Calls().clear();
    }
    void TearDown() override {
        // The engine was given a pointer to a member of this fixture, so it has to let go before
        // the fixture is destroyed. This also runs for tests that did not add the service.
        Engine::Get().RemoveService(&steps);
        EngineTest::TearDown();
    }
    // Returns a probe on a new object. Under an inactive parent nothing has run when the label is
    // set, so there even Awake is recorded under the label.
    static Ref<Probe> MakeProbe(const std::string& label, Transform* parent = nullptr) {
        auto go = GameObject::Create(label, parent);
        auto p = go->AddComponent<Probe>();
        p->label = label;
        return p;
    }
    StepProbe steps;
};

TEST_F(Lifecycle, OneFrameRunsTheStepsInOrder) {
    Engine::Get().AddService(&steps, ServiceOrder::kRoutines);
    // Creation runs Awake and OnEnable at once; label is set after AddComponent, so the first two say "probe".
    auto p = MakeProbe("a");
    EXPECT_EQ(Calls(), (Strings{"probe:Awake", "probe:OnEnable"}));
    Calls().clear();
    Engine::Get().Step(0.02f);
    // Fixed steps come before Start, so a component's first frame has no FixedUpdate.
    EXPECT_EQ(Calls(), (Strings{"a:Start", "a:Update", "svc:Scheduler", "svc:Routines", "a:LateUpdate", "svc:Render",
                                "svc:EndOfFrame"}));
    Calls().clear();
    Engine::Get().Step(0.02f);
    EXPECT_EQ(Calls(), (Strings{"a:FixedUpdate", "a:Update", "svc:Scheduler", "svc:Routines", "a:LateUpdate",
                                "svc:Render", "svc:EndOfFrame"}));
}

TEST_F(Lifecycle, FixedStepsFollowAccumulatedTime) {
    auto p = MakeProbe("a");
    auto countFixed = [] {
        int n = 0;
        for (auto& c : Calls()) n += c == "a:FixedUpdate";
        return n;
    };
    Calls().clear();
    // Also runs the probe's Start, so it is ready for the fixed step that falls due in the next
    // frame.
    Engine::Get().Step(0.01f);  // half a fixed step: none
    EXPECT_EQ(countFixed(), 0);
    Engine::Get().Step(0.01f);  // now one
    EXPECT_EQ(countFixed(), 1);
    Engine::Get().Step(0.05f);  // two more, 0.01 carried
    // The calls are not cleared in between, so this is a running total: 0.05 plus nothing carried
    // holds two steps of 0.02, added to the one before.
    EXPECT_EQ(countFixed(), 3);
    EXPECT_NEAR(Time::time, 0.07f, 1e-6);
    EXPECT_EQ(Time::frameCount, 3);
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsNextFrame) {
    auto a = MakeProbe("a");
    Ref<Probe> made;
    // Gets a's Start out of the way, so the lists below show only what b adds.
    Frames(1);
    a->onUpdate = [&](Probe&) {
        // The callback runs in each frame, so without this guard the second frame would make
        // another object.
        if (!made) {
            auto go = GameObject::Create("b");
            made = go->AddComponent<Probe>();
            made->label = "b";
        }
    };
    Calls().clear();
    Frames(1);  // b made here: Awake/OnEnable at once, nothing more this frame
    EXPECT_EQ(Calls(), (Strings{"a:FixedUpdate", "a:Update", "probe:Awake", "probe:OnEnable", "a:LateUpdate"}));
    Calls().clear();
    Frames(1);
    // b starts in this frame, after the fixed step has passed, so it has no FixedUpdate yet.
    EXPECT_EQ(Calls(), (Strings{"a:FixedUpdate", "b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}));
}

TEST_F(Lifecycle, ActivationAndDeactivationDuringAFrame) {
    auto a = MakeProbe("a");
    auto b = MakeProbe("b");
    auto c = MakeProbe("c");
    // c has already had Awake and OnEnable from its creation but is switched off before a frame
    // could call Start.
    c->gameObject()->SetActive(false);
    Frames(1);
    Calls().clear();
    // a, updating first, turns b off and c on in the same frame.
    a->onUpdate = [&](Probe&) {
        // b is switched off before its turn, so it loses Update and LateUpdate in this very frame,
        // though its FixedUpdate has already run.
        b->gameObject()->SetActive(false);
        c->gameObject()->SetActive(true);
    };
    Frames(1);
    // Stops a from switching the objects again in the next frame.
    a->onUpdate = nullptr;
    EXPECT_EQ(Calls(), (Strings{"a:FixedUpdate", "b:FixedUpdate", "a:Update", "b:OnDisable", "c:OnEnable",
                                "a:LateUpdate"}));
    Calls().clear();
    Frames(1);
    // c's Start comes one frame after its activation, and Awake is not repeated.
    EXPECT_EQ(Calls(), (Strings{"a:FixedUpdate", "c:Start", "a:Update", "c:Update", "a:LateUpdate", "c:LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectsWakeOnFirstActivation) {
    auto parent = GameObject::Create("parent");
    parent->SetActive(false);
    // The child's own flag is on but its parent is off, so not even Awake runs yet.
    auto child = MakeProbe("child", parent->transform());
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    // activeSelf is the object's own flag; activeInHierarchy also takes the parents into account.
    EXPECT_TRUE(child->gameObject()->activeSelf());
    parent->SetActive(true);
    EXPECT_EQ(Calls(), (Strings{"child:Awake", "child:OnEnable"}));
    Calls().clear();
    parent->SetActive(false);
    parent->SetActive(true);
    // Awake belongs to the first activation only. Later switches give just the disable and enable
    // pair, at once and without a frame.
    EXPECT_EQ(Calls(), (Strings{"child:OnDisable", "child:OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentWakesButDoesNotRun) {
    auto go = GameObject::Create("x");
    go->SetActive(false);
    auto p = go->AddComponent<Probe>();
    p->label = "x";
    // Disabled before the object is first activated, so the two conditions can be told apart:
    // Awake needs only an active object, the other calls need an enabled component too.
    p->SetEnabled(false);
    go->SetActive(true);
    Frames(2);
    EXPECT_EQ(Calls(), (Strings{"x:Awake"}));
    Calls().clear();
    p->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Calls(), (Strings{"x:OnEnable", "x:Start", "x:Update", "x:LateUpdate"}));
}

TEST_F(Lifecycle, DestroyIsImmediateForRefsAndNotifiesAtFrameEnd) {
    Engine::Get().AddService(&steps, ServiceOrder::kRoutines);
    auto a = MakeProbe("a");
    auto b = MakeProbe("b");
    auto child = MakeProbe("child", b->transform());
    Frames(1);
    Calls().clear();
    a->onUpdate = [&](Probe&) {
        // The references to the object and to its child turn false within the same Update, while
        // OnDisable and OnDestroy are held back until after the services' end-of-frame step. There
        // both OnDisable calls come before the first OnDestroy, parent ahead of child.
        Destroy(b->gameObject());
        EXPECT_FALSE(b);
        EXPECT_FALSE(child);
        EXPECT_FALSE(GameObject::Find("b"));
    };
    Frames(1);
    EXPECT_EQ(Calls(), (Strings{"a:FixedUpdate", "b:FixedUpdate", "child:FixedUpdate", "a:Update", "svc:Scheduler",
                                "svc:Routines", "a:LateUpdate", "svc:Render", "svc:EndOfFrame", "b:OnDisable",
                                "child:OnDisable", "b:OnDestroy", "child:OnDestroy"}));
    // The memory stays while a handle holds it: plain fields are still readable.
    EXPECT_EQ(b->label, "b");
    // A reference to a destroyed object equals nullptr even though the memory behind it is still
    // held.
    EXPECT_TRUE(b == nullptr);
    EXPECT_EQ(Engine::Get().ActiveScene().roots().size(), 1u);
}

TEST_F(Lifecycle, DestroyComponentAndDelayedDestroy) {
    auto a = MakeProbe("a");
    Frames(1);
    Calls().clear();
    // Called between frames: the reference is dead at once, the probe gets no further Update, and
    // its callbacks follow at the end of the next frame.
    Destroy(a);  // a component alone
    EXPECT_FALSE(a);
    EXPECT_TRUE(a->gameObject()->IsAlive());
    Frames(1);
    EXPECT_EQ(Calls(), (Strings{"a:OnDisable", "a:OnDestroy"}));
    EXPECT_FALSE(a->gameObject()->GetComponent<Probe>());

    auto b = MakeProbe("b");
    // The delay counts in frame time: the object is still alive after four frames and gone after
    // the fifth.
    Destroy(b->gameObject(), 0.1f);
    Frames(4);
    EXPECT_TRUE(b);
    Frames(1);
    EXPECT_FALSE(b);
    // A transform cannot go alone.
    Destroy(a->gameObject()->transform());
    EXPECT_EQ(Log::Count(LogLevel::Error, "A Transform cannot be destroyed; destroy its object instead"), 1);
}

TEST_F(Lifecycle, AwakeDestroyingItsOwnObjectSkipsTheRest) {
    auto go = GameObject::Create("single");
    // Inactive first, so that onAwake can be set before Awake runs.
    go->SetActive(false);
    auto p = go->AddComponent<Probe>();
    p->label = "single";
    p->onAwake = [](Probe& self) { Destroy(self.gameObject()); };
    go->SetActive(true);
    Frames(1);
    // OnEnable and Start are skipped, and so is OnDisable because the probe was not enabled
    // before; OnDestroy still comes at the end of the frame.
    EXPECT_EQ(Calls(), (Strings{"single:Awake", "single:OnDestroy"}));
}

TEST_F(Lifecycle, OnlyOverriddenStepsAreCalled) {
    auto go = GameObject::Create("u");
    auto u = go->AddComponent<UpdateOnly>();
    // The mask tells the engine which steps the class overrides; here it holds the Update bit and
    // nothing else.
    EXPECT_EQ(u->callbackMask(), lifecycle::kUpdate);
    Frames(3);
    EXPECT_EQ(u->updates, 3);
}

TEST_F(Lifecycle, PauseAndFocusReachEnabledComponents) {
    auto a = MakeProbe("a");
    auto b = MakeProbe("b");
    b->SetEnabled(false);
    // Drops the creation calls and the OnDisable that switching b off has recorded.
    Calls().clear();
    Engine::Get().SetPaused(true);
    Engine::Get().SetPaused(false);
    Engine::Get().SetFocused(false);
    // The events arrive at once, without a frame, and the disabled b gets none of them.
    EXPECT_EQ(Calls(), (Strings{"a:Pause", "a:Resume", "a:Blur"}));
}

}  // namespace
