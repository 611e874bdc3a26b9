#pragma once
// Routines: functions that run in steps across frames, written as C++20 coroutines.
//
//   Routine Blink(Ref<GameObject> lamp, int times) {
//       for (int i = 0; i < times; ++i) {
//           lamp->SetActive(!lamp->activeSelf());
//           co_await Seconds(0.5f);
//       }
//   }
//   StartRoutine(Blink(lamp, 6));                        // a behaviour's own: ends with the behaviour
//   RoutineScheduler::Run(Blink(lamp, 6), lamp.get());   // global: dropped once lamp is dead
//
// Timing (docs/routines_and_tweens.md has the whole of it):
//  - A routine runs at once, inside the call that starts it, up to its first wait.
//  - NextFrame, Seconds(t) for any t (0 and negative too), Until and While suspend at least until the next
//    frame. Seconds counts game time (Time::deltaTime) from the next frame on and ends on the first frame
//    at which the counted time reaches t.
//  - Until(p) / While(p): p is first checked on the next frame, then once per frame; the wait ends on the
//    first frame at which p holds (Until) or no longer holds (While).
//  - EndOfFrame: resumes at the end of this frame (frame step 9), or of the next frame when awaited at or
//    after that point or between frames.
//  - co_await Sub(...): the sub-routine starts at once and the caller goes on as soon as it ends, in the
//    same step (at once if it ends without waiting). Stopping the caller ends the sub-routine with it.
//  - co_await handle: waits for a routine that runs on its own (started elsewhere); checked once per frame
//    from the next frame on; no wait at all if it has already ended.
//
// Write a routine as a free or member function that takes its parameters by value. A lambda coroutine must
// not capture anything: its captures die with the lambda object, long before the routine has finished.
#include <coroutine>
#include <cstdint>
#include <functional>

namespace arbook {

namespace detail {
struct RoutineTask;
}

// A routine that has not been started yet, or that another routine awaits. Move-only; destroying a
// Routine that was never started frees it without running it.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        detail::RoutineTask* task = nullptr;   // the runner entry driving this routine (set when started)
        std::coroutine_handle<> continuation;  // the routine that awaits this one, if any

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept;
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // An escaping exception is logged and ends the whole routine (with the routines awaiting it).
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Holds a routine (started or not).
    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return handle_ && handle_.done(); }

    // co_await Sub(...): run a sub-routine as part of this one.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{handle_}; }

    // For the runners: take over the coroutine.
    Handle Release() noexcept {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Names a started routine of either runner. Ids are never reused, so a handle of a finished routine
// stays harmless: stopping or killing it again does nothing.
struct RoutineHandle {
    std::uint64_t id = 0;

    // True when the handle names a routine that was started (finished or not).
    explicit operator bool() const { return id != 0; }
    // Still running (waiting or executing) in its runner.
    bool IsRunning() const;
    bool operator==(const RoutineHandle&) const = default;

    struct Awaiter {
        std::uint64_t id;
        bool await_ready() const noexcept;
        void await_suspend(Routine::Handle h) const noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{id}; }
};

// ---- waits ----

// Resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Wait a number of seconds of game time. The object only holds the length, so one object may be kept
// and awaited again and again (a reusable "just a second").
class Seconds {
public:
    explicit constexpr Seconds(float seconds) : seconds_(seconds) {}
    constexpr float seconds() const { return seconds_; }
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}

private:
    float seconds_;
};

// A reusable one-second wait.
inline constexpr Seconds kOneSecond{1.0f};

// Resume at the end of the frame, after rendering.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Wait until the condition holds; first checked on the next frame, then once per frame.
// Name the wait when its condition is a lambda with captures (`Until done([p] {...}); co_await done;`):
// GCC 12 destroys a capturing lambda written inside the co_await expression twice, so a captured
// shared_ptr is released one time too many and its object is freed while the routine still uses it.
class Until {
public:
    explicit Until(std::function<bool()> condition) : condition_(std::move(condition)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}

private:
    std::function<bool()> condition_;
};

// Wait while the condition holds; first checked on the next frame, then once per frame. Name it as Until.
class While {
public:
    explicit While(std::function<bool()> condition) : condition_(std::move(condition)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}

private:
    std::function<bool()> condition_;
};

}  // namespace arbook
