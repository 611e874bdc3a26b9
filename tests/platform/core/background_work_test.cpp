// Background work outside the cloud: a decoder-like producer runs on a Worker and hands its result back
// through a BackgroundTask whose continuation runs on the main thread at the end of a frame.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/core/task.h"
#include "platform/core/worker.h"
#include "support/engine_fixture.h"

using namespace arbook;

namespace {

enum class DecodeError { None, BadData };

class BackgroundWork : public arbook::testing::EngineTest {};

TEST_F(BackgroundWork, WorkerResultsComeBackInOrderAtTheEndOfAFrame) {
    std::vector<int> seen;
    std::vector<std::thread::id> ranOn;
    std::vector<BackgroundTask<int, DecodeError>> tasks;
    {
        Worker worker("decode");
        for (int i = 0; i < 3; ++i) {
            BackgroundTaskSource<int, DecodeError> source;
            tasks.push_back(source.GetTask());
            tasks.back().ContinueWithOnMainThread([&](const BackgroundTask<int, DecodeError>& t) {
                ranOn.push_back(std::this_thread::get_id());
                seen.push_back(t.IsCompleted() ? t.Result() : -static_cast<int>(t.Error()));
            });
            worker.Post([source, i]() mutable {
                if (i == 1) source.SetFaulted(DecodeError::BadData, "frame 1: bad data");
                else source.SetResult(i * 10);
            });
        }
    }  // the worker runs every queued job before it stops
    for (auto& t : tasks) ASSERT_TRUE(t.IsDone());
    EXPECT_TRUE(seen.empty()) << "a continuation ran outside the frame";
    Frames(1);
    EXPECT_EQ(seen, (std::vector<int>{0, -1, 20}));
    for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(tasks[1].Exception(), "frame 1: bad data");
    EXPECT_EQ(tasks[1].Error(), DecodeError::BadData);
}

}  // namespace
