// Delayed calls of a behaviour's registered methods by name.
#include <gtest/gtest.h>

#include "routine_support.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using InvokeTest = RoutineTest;

// A frame lasts 0.02 seconds here, so 2 seconds come to frame 100. A delay of 0.03 falls between
// frames and rounds up to frame 2, and a zero or negative delay means the first frame.
TEST_F(InvokeTest, TheCallComesOnTheFrameAtWhichTheDelayHasPassed) {
    struct Case {
        float delay;
        int expectedFrame;
    };
    for (Case c : {Case{2, 100}, Case{4, 200}, Case{0.03f, 2}, Case{0, 1}, Case{-1, 1}}) {
        SCOPED_TRACE(c.delay);
        // Restarts the frame count, so each case's expected frame is counted from 0.
        Engine::Reset();
        auto host = MakeHost();
        host->Invoke("Ping", c.delay);
        EXPECT_TRUE(host->IsInvoking());
        EXPECT_TRUE(host->IsInvoking("Ping"));
        // The five extra frames would reveal a call that comes more than once.
        Frames(c.expectedFrame + 5);
        EXPECT_EQ(host->pingFrames, std::vector<int>{c.expectedFrame});
        EXPECT_FALSE(host->IsInvoking());
    }
}

TEST_F(InvokeTest, ACallMadeDuringAFrameWithNoDelayComesNextFrame) {
    auto host = MakeHost();
    host->onUpdate = [&] {
        // The call is made while frame 3 is running and must not be squeezed into that same frame,
        // even with no delay.
        if (Time::frameCount == 3) host->Invoke("Ping", 0);
    };
    Frames(6);
    EXPECT_EQ(host->pingFrames, std::vector<int>{4});
}

TEST_F(InvokeTest, CancellingAllOrByName) {
    auto host = MakeHost();
    host->Invoke("Ping", 1);
    host->Invoke("Ping", 2);
    host->CancelInvoke("Other");
    EXPECT_TRUE(host->IsInvoking("Ping"));
    EXPECT_FALSE(host->IsInvoking("Other"));
    // Cancelling by name removes both pending calls of that name, not just one.
    host->CancelInvoke("Ping");
    EXPECT_FALSE(host->IsInvoking());
    host->Invoke("Ping", 1);
    host->CancelInvoke();
    // 150 frames are 3 seconds, past the longest delay used above.
    Frames(150);
    EXPECT_EQ(host->pings, 0);
}

TEST_F(InvokeTest, PendingCallsSurviveDisablingButNotDestruction) {
    auto disabled = MakeHost("disabled");
    auto inactive = MakeHost("inactive");
    auto destroyed = MakeHost("destroyed");
    auto objectDestroyed = MakeHost("objectDestroyed");
    // 0.1 seconds is 5 frames, so all four calls are still pending when their hosts are changed
    // below.
    for (auto* h : {&disabled, &inactive, &destroyed, &objectDestroyed}) (*h)->Invoke("Ping", 0.1f);
    disabled->SetEnabled(false);
    inactive->gameObject()->SetActive(false);
    Destroy(destroyed);
    Destroy(objectDestroyed->gameObject());
    // Destroying the component drops its pending calls at once, without waiting for the next
    // frame.
    EXPECT_FALSE(destroyed->IsInvoking());
    Frames(10);
    EXPECT_EQ(disabled->pings, 1);
    EXPECT_EQ(inactive->pings, 1);
    EXPECT_EQ(destroyed->pings, 0);
    EXPECT_EQ(objectDestroyed->pings, 0);
}

TEST_F(InvokeTest, AMethodThatCannotBeCalledByNameIsAnErrorAtTheInvoke) {
    class Unregistered : public Behaviour {};
    auto host = MakeHost("h");
    auto other = GameObject::Create("u")->AddComponent<Unregistered>();
    // The name is checked when Invoke is called, so the errors are there without a frame being run
    // and nothing is left pending.
    host->Invoke("Pong", 1);
    host->Invoke("Add", 1);
    other->Invoke("Ping", 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cannot invoke \"Pong\" on Host of \"h\": no such method"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cannot invoke \"Add\" on Host of \"h\": the method takes an argument"), 1);
    // An unregistered class is known by its nearest registered base.
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cannot invoke \"Ping\" on Behaviour of \"u\": no such method"), 1);
    EXPECT_FALSE(host->IsInvoking());
    EXPECT_FALSE(other->IsInvoking());
}

class Repeater : public Behaviour {
public:
    std::vector<int> frames;
    void Tick() {
        frames.push_back(Time::frameCount);
        // The third call leaves three entries in the list, so the chain ends there.
        if (frames.size() < 3) Invoke("Tick", 0.1f);
    }
};

TEST_F(InvokeTest, ACalledMethodMayInvokeAgain) {
    // Invoke finds methods through the registry, so the class must be registered before its first
    // call.
    Registry::Get().Class<Repeater, Behaviour>("Repeater").Method("Tick", &Repeater::Tick);
    auto r = GameObject::Create("r")->AddComponent<Repeater>();
    r->Invoke("Tick", 0.1f);
    Frames(30);
    // Each delay is counted from the frame that asked for it: 0.1 seconds is 5 frames, giving 5,
    // 10 and 15.
    EXPECT_EQ(r->frames, (std::vector<int>{5, 10, 15}));
}

}  // namespace
