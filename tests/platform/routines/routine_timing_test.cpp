// When routines resume, under a fixed dt, for both runners.
#include <gtest/gtest.h>

#include "routine_support.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Starts small coroutines that record the frame, a tag or a count when they resume, runs a known
// number of frames, and compares the record with numbers worked out by hand. The routines write
// through pointers to the test's locals, so frames may run only while those locals are alive. The
// WaitTiming tests go through both runners; the later ones cover starting, ending, reuse of a wait
// and order within a frame. With a step of 0.02 s, one second is 50 frames.
constexpr float kDt = 0.02f;

Routine MarkAfterNextFrame(std::vector<int>* out) {
    co_await NextFrame{};
    out->push_back(Time::frameCount);
}

Routine MarkAfterSeconds(std::vector<int>* out, float seconds) {
    co_await Seconds(seconds);
    out->push_back(Time::frameCount);
}

// Takes the flag by pointer so that the condition sees a later flip; a bool passed by value would
// be frozen in the coroutine frame at the start.
Routine MarkAfterUntil(std::vector<int>* out, const bool* flag) {
    co_await Until([flag] { return *flag; });
    out->push_back(Time::frameCount);
}

Routine MarkAfterWhile(std::vector<int>* out, const bool* flag) {
    co_await While([flag] { return *flag; });
    out->push_back(Time::frameCount);
}

Routine MarkAfterEndOfFrame(std::vector<int>* out) {
    co_await EndOfFrame{};
    out->push_back(Time::frameCount);
}

enum class Runner { Scheduler, Component };

struct WaitCase {
    const char* name;
    std::function<Routine(std::vector<int>*, bool*)> make;
    bool flagAtStart;  // the flag the condition waits read
    // Zero can mean never because the first Update already runs in frame 1.
    int flipFlagAt;    // frame whose Update flips the flag (0: never)
    float timeScale;
    int expectedFrame;  // started between frames, before frame 1
};

// A wait in seconds ends on the first frame whose summed, scaled steps reach its length: 0.021 s
// needs two steps, 0.05 s falls between 0.04 and 0.06 and so takes three, and 1 s at half speed
// gains 0.01 a frame and takes 100. Zero and negative lengths still cost one frame.
const WaitCase kWaitCases[] = {
    {"next frame", [](auto* o, bool*) { return MarkAfterNextFrame(o); }, false, 0, 1, 1},
    {"0 seconds", [](auto* o, bool*) { return MarkAfterSeconds(o, 0); }, false, 0, 1, 1},
    {"negative seconds", [](auto* o, bool*) { return MarkAfterSeconds(o, -3); }, false, 0, 1, 1},
    {"one frame of seconds", [](auto* o, bool*) { return MarkAfterSeconds(o, kDt); }, false, 0, 1, 1},
    {"a little over one frame", [](auto* o, bool*) { return MarkAfterSeconds(o, 0.021f); }, false, 0, 1, 2},
    {"0.05 seconds", [](auto* o, bool*) { return MarkAfterSeconds(o, 0.05f); }, false, 0, 1, 3},
    {"1 second", [](auto* o, bool*) { return MarkAfterSeconds(o, 1); }, false, 0, 1, 50},
    {"7 seconds", [](auto* o, bool*) { return MarkAfterSeconds(o, 7); }, false, 0, 1, 350},
    {"1 second at half speed", [](auto* o, bool*) { return MarkAfterSeconds(o, 1); }, false, 0, 0.5f, 100},
    {"until, already true", [](auto* o, bool* f) { return MarkAfterUntil(o, f); }, true, 0, 1, 1},
    {"until, true from frame 3", [](auto* o, bool* f) { return MarkAfterUntil(o, f); }, false, 3, 1, 3},
    {"while, already false", [](auto* o, bool* f) { return MarkAfterWhile(o, f); }, false, 0, 1, 1},
    {"while, false from frame 4", [](auto* o, bool* f) { return MarkAfterWhile(o, f); }, true, 4, 1, 4},
    {"end of frame", [](auto* o, bool*) { return MarkAfterEndOfFrame(o); }, false, 0, 1, 1},
};

class WaitTiming : public RoutineTest, public ::testing::WithParamInterface<Runner> {};

TEST_P(WaitTiming, EachWaitEndsOnTheExpectedFrame) {
    for (const WaitCase& c : kWaitCases) {
        SCOPED_TRACE(c.name);
        // Expected frames are absolute, so each case needs the frame count to start afresh. The
        // time scale and the host are set up after the reset, for this case alone.
        Engine::Reset();
        Time::timeScale = c.timeScale;
        auto host = MakeHost();
        bool flag = c.flagAtStart;
        host->onUpdate = [&] {
            // Update runs before the runners check their conditions in the same frame, so a flip
            // in frame 3 resumes the routine in frame 3, not 4.
            if (Time::frameCount == c.flipFlagAt) flag = !flag;
        };
        std::vector<int> resumed;
        if (GetParam() == Runner::Component) host->StartRoutine(c.make(&resumed, &flag));
        else RoutineScheduler::Run(c.make(&resumed, &flag), host.get());
        EXPECT_TRUE(resumed.empty()) << "resumed inside the start call";
        // The three spare frames let a second resume show up as an extra entry.
        Frames(c.expectedFrame + 3, kDt);
        EXPECT_EQ(resumed, std::vector<int>{c.expectedFrame});
    }
}

TEST_P(WaitTiming, AWaitBegunInsideAFrameEndsNoEarlierThanTheNextFrame) {
    // Started from Update, before the runners' steps of the same frame: those steps must not resume it.
    auto host = MakeHost();
    std::vector<int> nextFrame, zeroSeconds, condition, endOfFrame;
    bool always = true;
    host->onUpdate = [&] {
        // Without this guard each of the five frames would start four more routines.
        if (Time::frameCount != 2) return;
        if (GetParam() == Runner::Component) {
            host->StartRoutine(MarkAfterNextFrame(&nextFrame));
            host->StartRoutine(MarkAfterSeconds(&zeroSeconds, 0));
            host->StartRoutine(MarkAfterUntil(&condition, &always));
            host->StartRoutine(MarkAfterEndOfFrame(&endOfFrame));
        } else {
            RoutineScheduler::Run(MarkAfterNextFrame(&nextFrame), host.get());
            RoutineScheduler::Run(MarkAfterSeconds(&zeroSeconds, 0), host.get());
            RoutineScheduler::Run(MarkAfterUntil(&condition, &always), host.get());
            RoutineScheduler::Run(MarkAfterEndOfFrame(&endOfFrame), host.get());
        }
    };
    Frames(5);
    EXPECT_EQ(nextFrame, std::vector<int>{3});
    EXPECT_EQ(zeroSeconds, std::vector<int>{3});
    EXPECT_EQ(condition, std::vector<int>{3});
    // The end of the frame it was begun in: after that frame's LateUpdate.
    EXPECT_EQ(endOfFrame, std::vector<int>{2});
}

// The lambda names each instance after its runner, so a failure shows which one broke instead of
// an index.
INSTANTIATE_TEST_SUITE_P(BothRunners, WaitTiming, ::testing::Values(Runner::Scheduler, Runner::Component),
                         [](const auto& info) { return info.param == Runner::Scheduler ? "Scheduler" : "Component"; });

// ---- other timing rules --------------------------------------------------------------------------

Routine Steps(std::vector<std::string>* out) {
    out->push_back("first");
    co_await NextFrame{};
    out->push_back("second");
    co_await NextFrame{};
    out->push_back("third");
}

TEST_F(RoutineTest, AStartedRoutineRunsAtOnceUpToItsFirstWaitThenOneStepPerFrame) {
    auto host = MakeHost();
    std::vector<std::string> out;
    RoutineHandle h = host->StartRoutine(Steps(&out));
    EXPECT_EQ(out, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(h.IsRunning());
    Frames(1);
    EXPECT_EQ(out, (std::vector<std::string>{"first", "second"}));
    Frames(1);
    EXPECT_EQ(out, (std::vector<std::string>{"first", "second", "third"}));
    // The third step runs off the end of the body, so the routine is over within that same frame.
    EXPECT_FALSE(h.IsRunning());
}

// With no wait in the body, co_return is what makes this function a coroutine.
Routine NoWait(int* ran) {
    ++*ran;
    co_return;
}

TEST_F(RoutineTest, ARoutineWithoutAWaitEndsInsideTheStartCall) {
    auto host = MakeHost();
    int ran = 0;
    RoutineHandle h = RoutineScheduler::Run(NoWait(&ran), host.get());
    EXPECT_EQ(ran, 1);
    // A handle stays true after its routine has ended; only IsRunning tells the two states apart.
    EXPECT_TRUE(h);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(RoutineScheduler::Count(), 0);
}

// Awaits the caller's Seconds object three times through a pointer, so the object must outlive the
// routine, then awaits the shared constant once.
Routine Countdown(std::vector<int>* frames, Seconds* justASec) {
    for (int i = 0; i < 3; ++i) {
        co_await *justASec;
        frames->push_back(Time::frameCount);
    }
    co_await kOneSecond;
    frames->push_back(Time::frameCount);
}

TEST_F(RoutineTest, OneWaitObjectServesEveryWait) {
    auto host = MakeHost();
    Seconds justASec(1);
    std::vector<int> frames;
    host->StartRoutine(Countdown(&frames, &justASec));
    Frames(250);
    // Each wait counts from the resume before it: 50, 50 + 50, and so on. The outer parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(frames, (std::vector<int>{50, 100, 150, 200}));
}

TEST_F(RoutineTest, EndOfFrameComesAfterLateUpdateAndAgainEachFrame) {
    auto host = MakeHost();
    std::vector<int> lateSeen;
    struct Loop {
        static Routine Run(Host* h, std::vector<int>* seen) {
            for (int i = 0; i < 3; ++i) {
                co_await EndOfFrame{};
                // Reads the frame that LateUpdate stored. Resuming before LateUpdate would give
                // -1, 1, 2 instead of 1, 2, 3.
                seen->push_back(h->lateUpdateFrame);
            }
        }
    };
    host->StartRoutine(Loop::Run(host.get(), &lateSeen));
    Frames(5);
    // Each resume sees the LateUpdate of its own frame; waiting again at the end of a frame means the next one.
    EXPECT_EQ(lateSeen, (std::vector<int>{1, 2, 3}));
}

// Never ends by itself; the wait inside the loop is what lets the start call return.
Routine CountFrames(int* n) {
    for (;;) {
        co_await NextFrame{};
        ++*n;
    }
}

TEST_F(RoutineTest, SchedulerRoutinesRunBeforeComponentRoutinesInAFrame) {
    auto host = MakeHost();
    std::vector<std::string> order;
    struct Tag {
        // The tag is taken by value so that it lives in the coroutine frame; a reference would
        // dangle once the start call's temporary string is gone.
        static Routine Run(std::vector<std::string>* out, std::string tag) {
            for (;;) {
                co_await NextFrame{};
                out->push_back(tag);
            }
        }
    };
    // The component routine is started first on purpose: the expected order then can't come from
    // the order of starting.
    host->StartRoutine(Tag::Run(&order, "component"));
    RoutineScheduler::Run(Tag::Run(&order, "scheduler"), host.get());
    Frames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"scheduler", "component", "scheduler", "component"}));
}

TEST_F(RoutineTest, ALoopingRoutineStepsExactlyOncePerFrame) {
    auto host = MakeHost();
    int a = 0, b = 0;
    host->StartRoutine(CountFrames(&a));
    // A null owner is allowed here: the scheduler steps the routine without a host.
    RoutineScheduler::Run(CountFrames(&b), nullptr);
    Frames(10);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 10);
}

}  // namespace
