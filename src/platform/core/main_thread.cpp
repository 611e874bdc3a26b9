/*
 * Holds a mutex-guarded queue of calls that any thread may post and one thread drains in posting
 * order.
 */
#include "platform/core/main_thread.h"

#include <vector>
#include <mutex>
#include <thread>

namespace arbook {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
std::thread::id g_main = std::this_thread::get_id();
}  // namespace

void MainThread::Post(std::function<void()> fn) {
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(fn));
}

void MainThread::Drain() {
    std::vector<std::function<void()>> batch;  // empty: no allocation on a frame with nothing to run
    {
        std::lock_guard lock(g_mutex);
        // Taking the whole queue and running it after the lock is released lets a call post
        // another without deadlock.
        batch.swap(g_queue);
    }
    for (auto& fn : batch) fn();
}

std::size_t MainThread::Pending() {
    std::lock_guard lock(g_mutex);
    return g_queue.size();
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == g_main; }
// Each call replaces the mark, so the latest caller counts as main.
void MainThread::MarkMain() { g_main = std::this_thread::get_id(); }

void MainThread::Reset() {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
}

}  // namespace arbook
