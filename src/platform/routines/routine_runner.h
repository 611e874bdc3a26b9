#pragma once
// Inside the routine runners (not for app code: use routine.h, routine_scheduler.h and Behaviour).
// One engine service drives both runners and the delayed calls:
//   step 5  SchedulerStep          scheduler routines (ServiceOrder::kRoutines, before the tweens)
//   step 6  ComponentRoutineStep   delayed calls, then component routines
//   step 9  EndOfFrameStep         routines of either runner waiting for the end of the frame
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/core/object.h"
#include "platform/routines/routine.h"

namespace arbook {

class Component;

namespace detail {

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, EndOfFrame, Until, While, Routine };
enum class RunnerKind : std::uint8_t { Scheduler, Component };

// One started routine with all the sub-routines it awaits.
struct RoutineTask {
    std::uint64_t id = 0;
    RunnerKind runner = RunnerKind::Scheduler;
    Routine::Handle root;          // owns the whole chain of frames
    std::coroutine_handle<> leaf;  // the innermost routine, the one that waits
    WaitKind wait = WaitKind::None;
    int waitFrame = 0;     // Time::frameCount when the wait began; only later frames may end it
    double remaining = 0;  // Seconds: game time still to wait
    double tolerance = 0;  // Seconds: rounding allowance of the float frame times
    const std::function<bool()>* condition = nullptr;  // Until / While: lives in the waiting frame
    std::uint64_t awaited = 0;                         // Routine: the id waited for
    // The object the routine belongs to: the component (component runner) or the owner (scheduler).
    // Held strongly so that its liveness can be read until the routine is dropped.
    std::shared_ptr<Object> owner;
    Component* component = nullptr;
    bool running = false;   // inside resume(): its frames are on the stack and must not be destroyed
    bool stopped = false;   // stop requested while running; ended when it next suspends
    bool finished = false;  // frames destroyed; the entry is freed at the end of the frame
    bool failed = false;    // ended by an error (text in `error`)
    std::string error;
};

// Rounding allowance of a wait of this many seconds: float frame times add up short (50 frames of 0.02f
// fall short of 1 second by a few 1e-8).
inline double SecondsTolerance(double seconds) { return 1e-5 * std::max(1.0, seconds); }

// "Type of \"object\"" for messages; `unnamed` stands for an unregistered type.
std::string Describe(const Component& c, const char* unnamed);

class RoutineService : public EngineService {
public:
    // The one service, added to the engine on first use (ServiceOrder::kRoutines).
    static RoutineService& Get();

    RoutineHandle Start(Routine routine, RunnerKind runner, std::shared_ptr<Object> owner, Component* component);
    // Ends a routine; one that is executing right now ends when it next suspends.
    void Stop(RoutineTask& task);
    bool Stop(std::uint64_t id, RunnerKind runner, const Component* component);
    void StopAll(RunnerKind runner);
    void StopAllOf(const Component& component);
    bool IsRunning(std::uint64_t id) const;
    int CountRunning(RunnerKind runner) const;

    // Called by the wait awaitables while a routine of this service suspends.
    void BeginWait(RoutineTask* task, std::coroutine_handle<> leaf, WaitKind kind);
    void WaitEndOfFrame(RoutineTask* task);

    // Delayed calls by method name.
    void Invoke(Component& component, const std::string& method, float delaySeconds);
    void CancelInvoke(const Component& component, const std::string* method);
    bool IsInvoking(const Component& component, const std::string* method) const;

    // Drop every routine and delayed call (tests).
    void Clear();

    void SchedulerStep() override;
    void ComponentRoutineStep() override;
    void EndOfFrameStep() override;
    void ComponentDisabled(Component& c) override;
    void ComponentDestroyed(Component& c) override;
    void Reset() override { Clear(); }

private:
    RoutineService() = default;
    bool OwnerAlive(const RoutineTask& t) const;
    void Resume(RoutineTask& t);
    void Finish(RoutineTask& t);
    // Out of the id and component indexes: no longer running to anyone who asks.
    void Unlist(const RoutineTask& t);
    void RunWaits(std::vector<std::unique_ptr<RoutineTask>>& tasks);
    void RunDelayedCalls();
    void Sweep();

    struct DelayedCall {
        Component* component;
        std::shared_ptr<Object> keep;  // the component's memory, while the call is pending
        std::string method;
        double remaining;
        double tolerance;
        int frame;
        bool done = false;
    };

    std::uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<RoutineTask>> scheduler_;   // in start order
    std::vector<std::unique_ptr<RoutineTask>> components_;  // in start order, all components together
    std::vector<RoutineTask*> endOfFrame_;                  // in the order they began waiting
    std::unordered_map<std::uint64_t, RoutineTask*> byId_;  // running routines only
    std::unordered_map<const Component*, std::vector<RoutineTask*>> byComponent_;
    std::vector<DelayedCall> delayed_;
    bool needsSweep_ = false;
    int busy_ = 0;  // loops over the lists are running: finished entries must stay until they end
};

}  // namespace detail
}  // namespace arbook
