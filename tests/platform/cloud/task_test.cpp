/*
 * Checks that a task may end on another thread while its continuations wait for MainThread::Drain.
 * TaskTest steers bare TaskSource objects by hand, and CloudTaskTest makes calls through the cloud
 * fixture. The usual pattern is to end the task or wait for it, check that nothing has run yet,
 * then drain and look at what ran. MainThread is reached through static calls and so is shared
 * between tests, which is why TaskTest resets it before and after each one.
 */
#include <gtest/gtest.h>

#include <thread>

#include "cloud_fixture.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes the thread that runs the test the main thread; it is also the one that drains.
        MainThread::MarkMain();
        MainThread::Reset();
    }
    void TearDown() override { MainThread::Reset(); }
};

TEST_F(TaskTest, ContinuationRunsOnlyInTheEndOfFrameDrainOnTheMainThread) {
    TaskSource<int> source;
    Task<int> task = source.GetTask();
    std::thread::id ranOn;
    int runs = 0, seen = 0;
    task.ContinueWithOnMainThread([&](const Task<int>& t) {
        ranOn = std::this_thread::get_id();
        ++runs;
        seen = t.Result();
    });
    std::thread worker([&] { source.SetResult(7); });
    // Read before the join, because a joined std::thread reports the empty id.
    const auto workerId = worker.get_id();
    // After the join the result is certainly set, so runs == 0 means the continuation is waiting
    // and not merely late.
    worker.join();

    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(runs, 0) << "a continuation ran outside the end-of-frame drain";
    MainThread::Drain();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_NE(ranOn, workerId);
    MainThread::Drain();
    EXPECT_EQ(runs, 1) << "a continuation ran twice";
}

TEST_F(TaskTest, ContinuationOnAFinishedTaskStillWaitsForTheDrain) {
    TaskSource<void> source;
    source.SetResult();
    int runs = 0;
    // Attaching to a task that has already ended must not call the function inline, or callers
    // would see two different orders.
    source.GetTask().ContinueWithOnMainThread([&](const Task<void>&) { ++runs; });
    EXPECT_EQ(runs, 0);
    MainThread::Drain();
    EXPECT_EQ(runs, 1);
}

TEST_F(TaskTest, EndsOnceAsCompletedCancelledOrFaulted) {
    TaskSource<int> faulted, canceled;
    faulted.SetFaulted(ErrorCode::Unavailable, "unavailable: the store is busy");
    faulted.SetResult(1);  // ignored: a task ends once
    canceled.SetCanceled();
    Task<int> f = faulted.GetTask(), c = canceled.GetTask();
    EXPECT_TRUE(f.IsFaulted());
    // IsCompleted means success only; a faulted task has ended without being completed.
    EXPECT_FALSE(f.IsCompleted());
    EXPECT_FALSE(f.IsCanceled());
    EXPECT_EQ(f.Exception(), "unavailable: the store is busy");
    EXPECT_EQ(f.Error(), ErrorCode::Unavailable);
    // Result throws for any ending without a value, so callers have to check the state first.
    EXPECT_THROW(f.Result(), std::logic_error);
    EXPECT_TRUE(c.IsCanceled());
    EXPECT_FALSE(c.IsFaulted());
    EXPECT_EQ(c.Exception(), "");
    EXPECT_THROW(c.Result(), std::logic_error);
}

TEST_F(TaskTest, TaskOfNoCallIsSafeToAsk) {
    Task<int> none;
    EXPECT_FALSE(none.Valid());
    EXPECT_FALSE(none.IsDone());
    // The short limit keeps the test from hanging should the wait ever block; no source exists
    // that could end this task.
    EXPECT_FALSE(none.Wait(std::chrono::milliseconds(1)));
    EXPECT_THROW(none.Result(), std::logic_error);
    // There is nothing to wait for, so the continuation is dropped and the drain below must not
    // run it.
    none.ContinueWithOnMainThread([](const Task<int>&) { ADD_FAILURE() << "ran"; });
    MainThread::Drain();
}

class CloudTaskTest : public CloudTest {};

// A real call: the work runs on the instance's worker, the continuation only in the drain.
TEST_F(CloudTaskTest, CallContinuationsNeverRunOnTheWorker) {
    std::string uid;
    auto app = SignedIn("Secondary", "frames@example.com", &uid);
    auto ref = app->GetDatabase().Collection("Apps").Document();
    std::vector<std::thread::id> ranOn;
    bool wasMain = true;
    for (int i = 0; i < 20; ++i) {
        auto t = ref.SetAsync({{"ParentId", uid}, {"n", i}}, SetOptions::MergeAll);
        // Captures locals by reference without a lock, which works because the continuations run
        // inside the Drain call below, on this thread.
        t.ContinueWithOnMainThread([&](const Task<void>& done) {
            EXPECT_TRUE(done.IsCompleted()) << done.Exception();
            ranOn.push_back(std::this_thread::get_id());
            wasMain = wasMain && MainThread::IsMainThread();
        });
        // Waiting first is what gives the next check its force: the worker has finished the write,
        // so a continuation run there would already have left its id.
        ASSERT_TRUE(t.Wait());
        EXPECT_TRUE(ranOn.empty()) << "ran before the frame ended";
    }
    MainThread::Drain();
    ASSERT_EQ(ranOn.size(), 20u);
    for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(wasMain);
}

TEST_F(CloudTaskTest, EmptyHandlesFaultInsteadOfCrashing) {
    // A default-made handle belongs to no app, so its calls have to hand back a faulted task that
    // can be awaited like any other.
    auto set = Await(DocumentReference().SetAsync({{"a", 1}}, SetOptions::MergeAll));
    EXPECT_TRUE(set.IsFaulted());
    auto q = Await(DocumentDatabase().Collection("Apps").GetSnapshotAsync());
    EXPECT_TRUE(q.IsFaulted());
    auto s = Await(Auth().SignInWithEmailAndPasswordAsync("a@b.c", "password1"));
    EXPECT_TRUE(s.IsFaulted());
    EXPECT_FALSE(Auth().CurrentUser());
}
