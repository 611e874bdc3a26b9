/*
 * Connects co_await to the routine service. Each wait records itself in the task shared by the
 * whole chain of awaited routines: BeginWait stores the kind and the suspended routine, then the
 * wait adds its own data. Sub-routines bypass the service, with control passing straight from
 * parent to child and back when the child ends.
 */
#include "platform/routines/routine.h"

#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/routines/routine_runner.h"

namespace arbook {

using detail::RoutineService;
using detail::RoutineTask;
using detail::WaitKind;

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) noexcept {
    promise_type& p = self.promise();
    // A stopped routine must not hand control back to its caller: the runner destroys the whole chain.
    if (p.continuation && !(p.task && p.task->stopped)) return p.continuation;
    // Control returns to the runner's resume call, which then finishes the task if it was stopped
    // or its root is done.
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
    std::string what = "an unknown error";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
        Log::Error("A routine ended with an error: " + what);
    } catch (...) {
        Log::Error("A routine ended with an error");
    }
    if (!task) return;
    // Being stopped keeps the final suspend from resuming the awaiting routine, so an error in a
    // sub-routine ends the whole chain.
    task->stopped = true;
    task->failed = true;
    task->error = std::move(what);
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    promise_type& c = child.promise();
    c.task = parent.promise().task;
    c.continuation = parent;
    // A routine that stopped itself can still reach a co_await; the sub-routine is then left
    // unstarted and the runner destroys it with its parent.
    if (c.task && c.task->stopped) return std::noop_coroutine();
    return child;
}

bool RoutineHandle::IsRunning() const { return id != 0 && RoutineService::Get().IsRunning(id); }

bool RoutineHandle::Awaiter::await_ready() const noexcept { return !RoutineService::Get().IsRunning(id); }

void RoutineHandle::Awaiter::await_suspend(Routine::Handle h) const noexcept {
    RoutineTask* t = h.promise().task;
    RoutineService::Get().BeginWait(t, h, WaitKind::Routine);
    // Must follow BeginWait, which clears what the previous wait left behind.
    if (t) t->awaited = id;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineService::Get().BeginWait(h.promise().task, h, WaitKind::NextFrame);
}

void Seconds::await_suspend(Routine::Handle h) const noexcept {
    RoutineTask* t = h.promise().task;
    RoutineService::Get().BeginWait(t, h, WaitKind::Seconds);
    if (!t) return;
    t->remaining = seconds_;
    t->tolerance = detail::SecondsTolerance(seconds_);
}

void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineTask* t = h.promise().task;
    RoutineService::Get().BeginWait(t, h, WaitKind::EndOfFrame);
    // The per-frame pass skips this kind of wait, so the task needs its place in the separate
    // end-of-frame queue.
    RoutineService::Get().WaitEndOfFrame(t);
}

void Until::await_suspend(Routine::Handle h) const noexcept {
    RoutineTask* t = h.promise().task;
    RoutineService::Get().BeginWait(t, h, WaitKind::Until);
    // Only a pointer is kept: the condition stays in the suspended routine's frame, so that frame
    // must outlive every check.
    if (t) t->condition = &condition_;
}

void While::await_suspend(Routine::Handle h) const noexcept {
    RoutineTask* t = h.promise().task;
    RoutineService::Get().BeginWait(t, h, WaitKind::While);
    if (t) t->condition = &condition_;
}

}  // namespace arbook
