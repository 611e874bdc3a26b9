// How routines end: stopping, killing, their owners' deaths, sub-routines, errors; frames are freed.
#include <gtest/gtest.h>

#include <stdexcept>

#include "routine_support.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Counts the frames it resumes in, forever; holds a guard so the test sees its frame freed.
Routine Ticker(int* ticks, int* live) {
    // The guard lives in the routine's own frame and counts from the moment the body first runs,
    // so a routine that was never started does not show in live.
    FrameGuard guard(live);
    for (;;) {
        co_await NextFrame{};
        ++*ticks;
    }
}

Routine TickerUntilEndOfFrame(int* ticks, int* live) {
    FrameGuard guard(live);
    for (;;) {
        // Resumes at the end of the very frame it waits in, so after two frames it has ticked
        // twice, just like Ticker.
        co_await EndOfFrame{};
        ++*ticks;
    }
}

// ---- a behaviour's own routines --------------------------------------------------------------------

struct StopCase {
    const char* name;
    std::function<void(Ref<Host>&)> stop;
};

const StopCase kStopCases[] = {
    {"disabled", [](Ref<Host>& h) { h->SetEnabled(false); }},
    {"disabled and enabled again at once",
     [](Ref<Host>& h) {
         // The routines must end at the moment of disabling; if that were only checked at the next
         // step, the component would look enabled again and they would go on.
         h->SetEnabled(false);
         h->SetEnabled(true);
     }},
    {"object deactivated", [](Ref<Host>& h) { h->gameObject()->SetActive(false); }},
    {"object deactivated and activated again",
     [](Ref<Host>& h) {
         h->gameObject()->SetActive(false);
         h->gameObject()->SetActive(true);
     }},
    {"parent deactivated",
     [](Ref<Host>& h) { h->transform()->parent()->gameObject()->SetActive(false); }},
    {"component destroyed", [](Ref<Host>& h) { Destroy(h); }},
    {"object destroyed", [](Ref<Host>& h) { Destroy(h->gameObject()); }},
    {"StopAllRoutines", [](Ref<Host>& h) { h->StopAllRoutines(); }},
};

TEST_F(RoutineTest, ABehavioursRoutinesEndForGoodWhenItStopsRunning) {
    for (const StopCase& c : kStopCases) {
        for (bool atEndOfFrame : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (atEndOfFrame ? ", waiting for the end of frame" : ""));
            // Starts each combination with an empty engine and the frame count at 0, which the
            // frame 3 check below depends on.
            Engine::Reset();
            auto parent = GameObject::Create("parent");
            auto host = GameObject::Create("host", parent->transform())->AddComponent<Host>();
            int ticks = 0;
            host->StartRoutine(atEndOfFrame ? TickerUntilEndOfFrame(&ticks, &live) : Ticker(&ticks, &live));
            Frames(2);
            ASSERT_EQ(ticks, 2);
            // Stopped from Update, so the same frame's routine steps already must not resume it.
            host->onUpdate = [&] {
                // Update comes before the routine steps, so the routine must miss frame 3 as well
                // and stay at the two ticks of frames 1 and 2.
                if (Time::frameCount == 3) c.stop(host);
            };
            Frames(4);
            EXPECT_EQ(ticks, 2);
            // Stopping has to destroy the suspended frame, not merely stop resuming it, or its
            // locals would leak.
            EXPECT_EQ(live, 0) << "the routine's frame was not freed";
        }
    }
}

TEST_F(RoutineTest, StopRoutineEndsOnlyThatRoutine) {
    auto host = MakeHost();
    // Each routine has its own live counter, so the test can tell which one was freed.
    int a = 0, b = 0, liveA = 0;
    RoutineHandle ha = host->StartRoutine(Ticker(&a, &liveA));
    host->StartRoutine(Ticker(&b, &live));
    Frames(1);
    host->StopRoutine(ha);
    // The stop takes effect at once, with no frame run in between: the handle is over and the
    // guard is gone.
    EXPECT_FALSE(ha.IsRunning());
    EXPECT_EQ(liveA, 0);
    Frames(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    host->StopRoutine(ha);  // again: nothing happens
    // An empty handle is accepted and does nothing.
    host->StopRoutine(RoutineHandle{});
    Frames(1);
    EXPECT_EQ(b, 4);
}

TEST_F(RoutineTest, ARoutineCannotBeStartedOnABehaviourThatIsNotRunning) {
    struct Case {
        const char* name;
        std::function<void(Ref<Host>&)> prepare;
    };
    const Case cases[] = {
        {"disabled", [](Ref<Host>& h) { h->SetEnabled(false); }},
        {"inactive object", [](Ref<Host>& h) { h->gameObject()->SetActive(false); }},
        {"destroyed", [](Ref<Host>& h) { Destroy(h); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the errors of the previous case, so that the count of one below belongs to this
        // case.
        Log::Clear();
        auto host = MakeHost("idle");
        c.prepare(host);
        int ticks = 0;
        RoutineHandle h = host->StartRoutine(Ticker(&ticks, &live));
        EXPECT_FALSE(h);
        // The guard is created by the body, so 0 also shows that the body never began.
        EXPECT_EQ(live, 0) << "the refused routine must be freed without running";
        EXPECT_EQ(Log::Count(LogLevel::Error, "Cannot start a routine on Host of \"idle\": it is not active and enabled"),
                  1);
        Frames(2);
        EXPECT_EQ(ticks, 0);
    }
}

Routine StopsItself(Host* host, std::vector<std::string>* out, bool all) {
    out->push_back("before");
    co_await NextFrame{};
    // A running routine cannot have its frame destroyed under it, so either stop only marks it,
    // and the end comes at its next wait. After Destroy the body must not use host again.
    if (all) host->StopAllRoutines();
    else Destroy(host->gameObject());
    out->push_back("after the stop, up to the next wait");
    co_await NextFrame{};
    out->push_back("never");
}

TEST_F(RoutineTest, ARoutineThatStopsItsOwnRunnerGoesOnToItsNextWaitAndEndsThere) {
    for (bool all : {true, false}) {
        SCOPED_TRACE(all ? "StopAllRoutines" : "Destroy of its object");
        Engine::Reset();
        auto host = MakeHost();
        std::vector<std::string> out;
        // The part up to the first wait runs inside this call, so "before" is already in the list
        // when it returns.
        RoutineHandle h = host->StartRoutine(StopsItself(host.get(), &out, all));
        Frames(3);
        EXPECT_EQ(out, (std::vector<std::string>{"before", "after the stop, up to the next wait"}));
        EXPECT_FALSE(h.IsRunning());
    }
}

// ---- the scheduler -------------------------------------------------------------------------------

TEST_F(RoutineTest, ASchedulerRoutineOfADestroyedOwnerIsNeverResumed) {
    for (bool atEndOfFrame : {false, true}) {
        SCOPED_TRACE(atEndOfFrame ? "waiting for the end of frame" : "waiting for the next frame");
        Engine::Reset();
        auto owner = GameObject::Create("owner");
        auto host = MakeHost();
        int ticks = 0;
        // The scheduler ties the routine to the owner given here, not to the object whose code
        // started it.
        RoutineHandle h = RoutineScheduler::Run(
            atEndOfFrame ? TickerUntilEndOfFrame(&ticks, &live) : Ticker(&ticks, &live), owner.get());
        Frames(2);
        ASSERT_EQ(ticks, 2);
        host->onUpdate = [&] {
            // The owner dies in another object's Update, ahead of the routine steps of the same
            // frame, so frame 3 must add no tick.
            if (Time::frameCount == 3) Destroy(owner);
        };
        Frames(3);
        EXPECT_EQ(ticks, 2);
        EXPECT_FALSE(h.IsRunning());
        EXPECT_EQ(live, 0);
    }
}

TEST_F(RoutineTest, ASchedulerRoutineOutlivesTheBehaviourThatStartedItButNotItsOwner) {
    // A deactivated or disabled owner is still alive: unlike a behaviour's own routines, these go on.
    auto host = MakeHost();
    int ticks = 0;
    // The owner here is the component itself, so destroying that component is enough to end the
    // routine.
    RoutineScheduler::Run(Ticker(&ticks, &live), host.get());
    host->SetEnabled(false);
    host->gameObject()->SetActive(false);
    Frames(2);
    EXPECT_EQ(ticks, 2);
    Destroy(host);
    Frames(2);
    // Still the two ticks from before the component was destroyed.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(live, 0);
}

TEST_F(RoutineTest, ASceneLoadNeverResumesRoutinesOfTheOldScene) {
    Engine::Get().RegisterSceneText("A", R"({"format": 1, "scene": "A", "objects": [{"id": "a", "name": "a"}]})");
    Engine::Get().RegisterSceneText("B", R"({"format": 1, "scene": "B", "objects": []})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("A"));
    auto inScene = GameObject::Find("a");
    ASSERT_TRUE(inScene);
    auto kept = GameObject::Create("kept");
    // Keeps this object through the load, which makes its routine the counterpart to the one owned
    // by an object of scene A.
    DontDestroyOnLoad(*kept);
    int oldTicks = 0, keptTicks = 0;
    RoutineScheduler::Run(Ticker(&oldTicks, &live), inScene.get());
    RoutineScheduler::Run(Ticker(&keptTicks, &live), kept.get());
    Frames(1);
    // This only asks for the load; both routines still tick in the frame that follows, because the
    // old scene lives until the end of it.
    ASSERT_TRUE(Engine::Get().LoadScene("B"));
    Frames(1);  // the load happens at the end of this frame
    Frames(3);
    // Frames 1 and 2. The kept routine adds the three frames after the load and reaches 5.
    EXPECT_EQ(oldTicks, 2);
    EXPECT_EQ(keptTicks, 5);
    EXPECT_EQ(live, 1);
}

TEST_F(RoutineTest, ARoutineForADeadOwnerIsNotRunAtAll) {
    auto owner = GameObject::Create("owner");
    Destroy(owner);
    int ticks = 0;
    // The owner is checked before the body gets to run, so the handle is empty and no guard is
    // ever made.
    RoutineHandle h = RoutineScheduler::Run(Ticker(&ticks, &live), owner.get());
    EXPECT_FALSE(h);
    EXPECT_EQ(live, 0);
}

TEST_F(RoutineTest, KillingIsSafeOnAnyHandleAndReachesOnlyTheScheduler) {
    auto host = MakeHost();
    int s = 0, c = 0;
    RoutineHandle scheduled = RoutineScheduler::Run(Ticker(&s, &live), nullptr);
    RoutineHandle own = host->StartRoutine(Ticker(&c, &live));
    Frames(1);
    // The runners are not interchangeable: each ignores the other's handles.
    RoutineScheduler::Kill(own);
    host->StopRoutine(scheduled);
    Frames(1);
    // Both went on to a second tick, which shows that neither runner acted on the other's handle.
    EXPECT_EQ(s, 2);
    EXPECT_EQ(c, 2);
    RoutineScheduler::Kill(scheduled);
    RoutineScheduler::Kill(scheduled);  // a killed routine's handle may be killed again
    RoutineScheduler::Kill(RoutineHandle{});
    // A made-up id matches no routine and must be ignored like an empty handle.
    RoutineScheduler::Kill(RoutineHandle{123456});
    Frames(1);
    RoutineScheduler::Kill(scheduled);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(c, 3);
    // The scheduler's routine has been freed; the one left is the behaviour's.
    EXPECT_EQ(live, 1);
    RoutineScheduler::KillAll();  // leaves the behaviour's routine alone
    Frames(1);
    EXPECT_EQ(c, 4);
}

Routine KillsAllThenGoesOn(std::vector<std::string>* out, int* otherTicks, int* live) {
    co_await NextFrame{};
    // This covers the calling routine too, which runs on to its next wait and ends there.
    RoutineScheduler::KillAll();
    // Started after the kill: runs normally.
    RoutineScheduler::Run(Ticker(otherTicks, live), nullptr);
    out->push_back("after KillAll");
    co_await NextFrame{};
    out->push_back("never");
}

TEST_F(RoutineTest, KillAllFromInsideASchedulerRoutine) {
    std::vector<std::string> out;
    int before = 0, after = 0;
    RoutineScheduler::Run(Ticker(&before, &live), nullptr);
    RoutineScheduler::Run(KillsAllThenGoesOn(&out, &after, &live), nullptr);
    RoutineScheduler::Run(Ticker(&before, &live), nullptr);  // after it in the list: must not run in that frame
    // Frame 1 has the first ticker, then the kill; the third routine in the list would come after
    // it and must be skipped, though the walk over the list is already under way.
    Frames(3);
    EXPECT_EQ(out, (std::vector<std::string>{"after KillAll"}));
    EXPECT_EQ(before, 1);  // only the first one, which ran before the kill in frame 1
    // Started during frame 1 and waiting for the next one, it ticks in frames 2 and 3.
    EXPECT_EQ(after, 2);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(RoutineScheduler::Count(), 1);
}

// ---- sub-routines and waiting for other routines ----------------------------------------------------

Routine Sub(std::vector<std::string>* out, int frames, int* live) {
    FrameGuard guard(live);
    out->push_back("sub start @" + std::to_string(Time::frameCount));
    // With frames at 0 there is no wait at all, so the routine ends within the call that started
    // it.
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    out->push_back("sub end @" + std::to_string(Time::frameCount));
}

Routine Parent(std::vector<std::string>* out, int subFrames, int* live) {
    FrameGuard guard(live);
    out->push_back("parent @" + std::to_string(Time::frameCount));
    // The sub-routine runs as part of its caller, which stays suspended until it ends.
    co_await Sub(out, subFrames, live);
    out->push_back("parent goes on @" + std::to_string(Time::frameCount));
    co_await Sub(out, 0, live);
    out->push_back("parent after instant sub @" + std::to_string(Time::frameCount));
    co_await NextFrame{};
    out->push_back("parent end @" + std::to_string(Time::frameCount));
}

TEST_F(RoutineTest, AnAwaitedSubRoutineRunsAtOnceAndTheCallerGoesOnWhenItEnds) {
    auto host = MakeHost();
    std::vector<std::string> out;
    host->StartRoutine(Parent(&out, 2, &live));
    EXPECT_EQ(out, (std::vector<std::string>{"parent @0", "sub start @0"}));
    Frames(4);
    // The sub-routine waits through frames 1 and 2, and its caller goes on within frame 2. The
    // second sub-routine has no wait and costs no frame, so the only further step is the caller's
    // own wait until frame 3.
    EXPECT_EQ(out, (std::vector<std::string>{"parent @0", "sub start @0", "sub end @2", "parent goes on @2",
                                             "sub start @2", "sub end @2", "parent after instant sub @2",
                                             "parent end @3"}));
    EXPECT_EQ(live, 0);
}

TEST_F(RoutineTest, StoppingTheCallerEndsTheSubRoutineItAwaits) {
    for (bool scheduler : {false, true}) {
        SCOPED_TRACE(scheduler ? "scheduler" : "behaviour");
        Engine::Reset();
        auto host = MakeHost();
        std::vector<std::string> out;
            RoutineHandle h = scheduler ? RoutineScheduler::Run(Parent(&out, 100, &live), host.get())
                                    : host->StartRoutine(Parent(&out, 100, &live));
        Frames(2);
        // One guard for the caller and one for the sub-routine it is waiting for.
        EXPECT_EQ(live, 2);
        if (scheduler) RoutineScheduler::Kill(h);
        else host->SetEnabled(false);
        // Both frames are freed by the stop itself, before another frame runs.
        EXPECT_EQ(live, 0);
        // Longer than the 100 frames the sub-routine would need, so one that had survived would
        // have written its end by now.
        Frames(200);
        EXPECT_EQ(out, (std::vector<std::string>{"parent @0", "sub start @0"}));
    }
}

Routine WaitFor(RoutineHandle other, std::vector<int>* out) {
    // Waiting on a handle only watches the other routine; unlike awaiting a routine directly, it
    // does not start or own it.
    co_await other;
    out->push_back(Time::frameCount);
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutinesEnd) {
    auto host = MakeHost();
    std::vector<std::string> trace;
    RoutineHandle sub = RoutineScheduler::Run(Sub(&trace, 3, &live), nullptr);
    std::vector<int> resumed, resumedOnFinished;
    host->StartRoutine(WaitFor(sub, &resumed));
    Frames(5);
    // The awaited routine ends in frame 3, and the waiter goes on in that same frame although it
    // belongs to a different runner.
    EXPECT_EQ(resumed, std::vector<int>{3});
    // Already over: no wait at all.
    host->StartRoutine(WaitFor(sub, &resumedOnFinished));
    // Already filled in without running a frame, because a finished routine does not suspend the
    // one that awaits it.
    EXPECT_EQ(resumedOnFinished, std::vector<int>{5});
}

// ---- errors and memory ---------------------------------------------------------------------------

Routine Throws(int* live) {
    FrameGuard guard(live);
    co_await NextFrame{};
    throw std::runtime_error("no clip");
}

Routine CallsThrowingSub(std::vector<std::string>* out, int* live) {
    // The error ends this routine as well, so the line after the wait is never reached.
    co_await Throws(live);
    out->push_back("never");
}

TEST_F(RoutineTest, AnErrorInARoutineIsLoggedAndEndsItWithItsCallers) {
    auto host = MakeHost();
    std::vector<std::string> out;
    RoutineHandle h = host->StartRoutine(CallsThrowingSub(&out, &live));
    Frames(3);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(out.empty());
    // Both ways of ending, by error or by return, must release the locals in the routine's frame.
    EXPECT_EQ(live, 0);
    EXPECT_EQ(Log::Count(LogLevel::Error, "A routine ended with an error: no clip"), 1);
}

Routine ThrowingCondition() {
    // The return type is written out because a lambda that only throws would otherwise be taken to
    // return nothing, which is no condition.
    co_await Until([]() -> bool { throw std::runtime_error("bad state"); });
}

TEST_F(RoutineTest, AFailingConditionIsLoggedAndEndsTheRoutine) {
    // Here the condition throws, not the routine's body, so the failure arises while the scheduler
    // tests whether to resume.
    RoutineHandle h = RoutineScheduler::Run(ThrowingCondition(), nullptr);
    Frames(2);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(Log::Count(LogLevel::Error, "A routine's wait condition failed: bad state"), 1);
}

TEST_F(RoutineTest, EngineResetFreesEverySuspendedRoutine) {
    auto host = MakeHost();
    std::vector<std::string> out;
    int ticks = 0;
    host->StartRoutine(Parent(&out, 100, &live));
    RoutineScheduler::Run(Ticker(&ticks, &live), nullptr);
    RoutineScheduler::Run(TickerUntilEndOfFrame(&ticks, &live), host.get());
    // Never handed to a runner, so its body has not begun and its guard is not counted.
    Routine neverStarted = Ticker(&ticks, &live);
    Frames(1);
    // Two for the caller and its sub-routine, and one for each of the two scheduler routines.
    EXPECT_EQ(live, 4);
    // Must free what both runners hold, whichever kind of wait the routines are suspended in.
    Engine::Reset();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(RoutineScheduler::Count(), 0);
}

}  // namespace
