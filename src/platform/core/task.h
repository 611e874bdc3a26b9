#pragma once
// The outcome of background work (a cloud call, a decode, a tracker search). A task ends exactly once:
// completed (with a result), cancelled, or faulted (with an error code of the producer's kind and the
// full error text). The work runs on a Worker thread; a continuation registered with
// ContinueWithOnMainThread runs on the main thread when the engine drains the main-thread queue at the
// end of a frame, never on the worker and never inside the call that registered it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/main_thread.h"

namespace arbook {

enum class TaskStatus { Running, Completed, Canceled, Faulted };

// E is the producer's error code; its value-initialised value means "no error".
template <class T, class E = int>
class BackgroundTask;

namespace detail {
template <class T>
using TaskStorage = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T, class E>
struct TaskState {
    mutable std::mutex mutex;
    std::condition_variable done;
    TaskStatus status = TaskStatus::Running;
    std::optional<TaskStorage<T>> result;
    E error{};
    std::string exception;
    std::vector<std::function<void()>> continuations;

    // Moves the task to its final state once; later calls are ignored. The continuations are queued
    // for the main thread before anyone can see the task finished, so a drain that follows a finished
    // Wait() always runs them. (Lock order: task, then main-thread queue; never the reverse.)
    template <class Fill>
    void Finish(TaskStatus s, Fill fill) {
        {
            std::lock_guard lock(mutex);
            if (status != TaskStatus::Running) return;
            fill(*this);
            status = s;
            for (auto& c : continuations) MainThread::Post(std::move(c));
            continuations.clear();
        }
        done.notify_all();
    }
};
}  // namespace detail

template <class T, class E>
class BackgroundTask {
public:
    using Continuation = std::function<void(const BackgroundTask<T, E>&)>;

    // A task of no work: it never finishes and its continuations never run.
    BackgroundTask() = default;

    TaskStatus Status() const {
        if (!state_) return TaskStatus::Running;
        return Locked([](auto& s) { return s.status; });
    }
    // Finished successfully; Result() may be read.
    bool IsCompleted() const { return Status() == TaskStatus::Completed; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    // Finished in any of the three ways.
    bool IsDone() const { return Status() != TaskStatus::Running; }

    // The full text of the failure of a faulted task ("" otherwise).
    std::string Exception() const {
        if (!state_) return {};
        return Locked([](auto& s) { return s.exception; });
    }
    E Error() const {
        if (!state_) return E{};
        return Locked([](auto& s) { return s.error; });
    }

    // The result of a completed task. Reading it from a task that did not complete is a
    // programming error and throws std::logic_error.
    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>>
    const U& Result() const {
        if (!state_) throw std::logic_error("task result read from a task of no work");
        std::lock_guard lock(state_->mutex);
        if (state_->status != TaskStatus::Completed)
            throw std::logic_error("task result read before the task completed");
        return *state_->result;
    }

    // Runs fn(task) on the main thread at the end of the frame in which the task has finished
    // (or of the next frame if it has finished already).
    void ContinueWithOnMainThread(Continuation fn) const {
        if (!state_) return;
        auto state = state_;
        auto call = [state, fn = std::move(fn)]() { fn(BackgroundTask<T, E>(state)); };
        {
            std::lock_guard lock(state->mutex);
            if (state->status == TaskStatus::Running) {
                state->continuations.push_back(std::move(call));
                return;
            }
        }
        MainThread::Post(std::move(call));
    }

    // Blocks until the task has finished or the timeout passes; true if finished.
    // For tools and tests only: code that runs in a frame never waits.
    bool Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(30000)) const {
        if (!state_) return false;
        std::unique_lock lock(state_->mutex);
        return state_->done.wait_for(lock, timeout, [&] { return state_->status != TaskStatus::Running; });
    }

    bool Valid() const { return state_ != nullptr; }

private:
    template <class, class>
    friend class BackgroundTaskSource;
    explicit BackgroundTask(std::shared_ptr<detail::TaskState<T, E>> s) : state_(std::move(s)) {}

    template <class F>
    auto Locked(F f) const {
        std::lock_guard lock(state_->mutex);
        return f(*state_);
    }

    std::shared_ptr<detail::TaskState<T, E>> state_;
};

// The producing side of a task; the worker finishes it.
template <class T, class E = int>
class BackgroundTaskSource {
public:
    BackgroundTaskSource() : state_(std::make_shared<detail::TaskState<T, E>>()) {}

    BackgroundTask<T, E> GetTask() const { return BackgroundTask<T, E>(state_); }

    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>>
    void SetResult(U value) {
        state_->Finish(TaskStatus::Completed, [&](auto& s) { s.result.emplace(std::move(value)); });
    }
    template <class U = T, class = std::enable_if_t<std::is_void_v<U>>>
    void SetResult() {
        state_->Finish(TaskStatus::Completed, [](auto& s) { s.result.emplace(); });
    }
    void SetCanceled() {
        state_->Finish(TaskStatus::Canceled, [](auto&) {});
    }
    void SetFaulted(E code, std::string text) {
        state_->Finish(TaskStatus::Faulted, [&](auto& s) {
            s.error = code;
            s.exception = std::move(text);
        });
    }

private:
    std::shared_ptr<detail::TaskState<T, E>> state_;
};

}  // namespace arbook
