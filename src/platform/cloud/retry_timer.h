#pragma once
// Runs a job once after a delay, on a thread of its own (the job should only post work elsewhere).
// A new Schedule replaces a pending one. After Stop nothing runs any more and Schedule does nothing.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace arbook::cloud {

class RetryTimer {
public:
    RetryTimer() = default;
    ~RetryTimer() { Stop(); }
    RetryTimer(const RetryTimer&) = delete;
    RetryTimer& operator=(const RetryTimer&) = delete;

    void Schedule(std::chrono::milliseconds delay, std::function<void()> job);
    void Stop();

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::chrono::steady_clock::time_point> due_;
    std::function<void()> job_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace arbook::cloud
