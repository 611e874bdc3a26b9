#pragma once
// One background thread that runs jobs in the order they were posted. Each app instance has one, so
// its calls reach the store in the order the app made them (a later save never lands before an
// earlier one).
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace arbook::cloud {

class Worker {
public:
    explicit Worker(const std::string& name);
    // Runs every job still queued, then stops the thread.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Post(std::function<void()> job);
    std::thread::id ThreadId() const { return thread_.get_id(); }

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace arbook::cloud
