#pragma once
// One background thread that runs jobs in the order they were posted (a cloud app instance's calls, a
// decoder's frames, a tracker's searches). Results go back to the main thread through a Task's
// continuations. Ordered jobs matter: a cloud app's later save never lands before an earlier one.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace arbook {

class Worker {
public:
    // The thread is named `name` for debuggers (cut to 15 bytes).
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

}  // namespace arbook
