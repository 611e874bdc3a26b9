/*
 * Runs posted jobs one at a time on a single thread. Post and the destructor change the shared
 * queue and stop flag under the mutex, then wake the loop, which runs each job with the mutex
 * released so that a job may itself post.
 */
#include "platform/core/worker.h"

#include <pthread.h>

namespace arbook {

Worker::Worker(const std::string& name) {
    thread_ = std::thread([this] { Loop(); });
    // Thread names are limited to 15 bytes; the name only helps debuggers.
    pthread_setname_np(thread_.native_handle(), name.substr(0, 15).c_str());
}

Worker::~Worker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Worker::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void Worker::Loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Empty after the wait means stopping_ is set; testing the queue, not the flag, lets
            // remaining jobs finish first.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace arbook
