/*
 * Keeps one pending job and its due time under a mutex. The first Schedule starts a thread that
 * sleeps until that time and runs the job with the mutex released, so a job may itself call
 * Schedule.
 */
#include "platform/cloud/retry_timer.h"

namespace arbook::cloud {

void RetryTimer::Schedule(std::chrono::milliseconds delay, std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        due_ = std::chrono::steady_clock::now() + delay;
        job_ = std::move(job);
        if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    }
    wake_.notify_all();
}

void RetryTimer::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        job_ = nullptr;
    }
    wake_.notify_all();
    // A job may call Stop too; the timer's thread cannot join itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void RetryTimer::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) return;
        if (!due_) {
            wake_.wait(lock);
            continue;
        }
        // Every wake reads due_ again, spurious or not.
        if (std::chrono::steady_clock::now() < *due_) {
            wake_.wait_until(lock, *due_);
            continue;
        }
        due_.reset();
        auto job = std::move(job_);
        job_ = nullptr;
        lock.unlock();
        if (job) job();
        lock.lock();
    }
}

}  // namespace arbook::cloud
