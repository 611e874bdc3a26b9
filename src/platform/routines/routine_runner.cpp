/*
 * Drives started routines and delayed method calls frame by frame. Start takes over the coroutine,
 * lists its task and runs it to its first wait; the await objects report back through BeginWait,
 * and the frame steps test each recorded wait and call Resume once it is over. Finish destroys the
 * frames at once but leaves the task entry in its list until Sweep, because loops and raw pointers
 * may still refer to it. The loops expect re-entry, since routines, conditions, destructors and
 * invoked methods may start or stop others midway.
 */
#include "platform/routines/routine_runner.h"

#include <algorithm>
#include <exception>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

namespace arbook::detail {

// A registered type Lamp on an object named Hall gives: Lamp of "Hall". The part about the object
// is left out when there is none.
std::string Describe(const Component& c, const char* unnamed) {
    const std::string& type = c.TypeName();
    std::string text = type.empty() ? std::string(unnamed) : type;
    if (c.gameObject()) text += " of \"" + c.gameObject()->name + "\"";
    return text;
}

namespace {
// Counts the loops now on the stack, nested ones included. While the count is above zero Sweep
// frees nothing, so task pointers held by an outer loop stay valid.
struct Busy {
    explicit Busy(int& depth) : depth_(depth) { ++depth_; }
    ~Busy() { --depth_; }
    int& depth_;
};
}  // namespace

RoutineService& RoutineService::Get() {
    // Lives for the process, like the engine: routine frames may still be released while statics go away.
    static RoutineService* service = [] {
        auto* s = new RoutineService();
        Engine::Get().AddService(s, ServiceOrder::kRoutines);
        return s;
    }();
    return *service;
}

// ---- starting and stopping -----------------------------------------------------------------------

RoutineHandle RoutineService::Start(Routine routine, RunnerKind runner, std::shared_ptr<Object> owner,
                                    Component* component) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (h.done()) {  // already ran to its end as another routine's sub-routine
        h.destroy();
        return {};
    }
    auto entry = std::make_unique<RoutineTask>();
    RoutineTask* t = entry.get();
    t->id = nextId_++;
    t->runner = runner;
    t->root = h;
    t->leaf = h;
    t->owner = std::move(owner);
    t->component = component;
    // The task must be linked and indexed before the first resume: the routine may wait, stop
    // itself or stop its component's routines in that very step.
    h.promise().task = t;
    (runner == RunnerKind::Scheduler ? scheduler_ : components_).push_back(std::move(entry));
    byId_[t->id] = t;
    if (component) byComponent_[component].push_back(t);
    RoutineHandle handle{t->id};
    Resume(*t);  // synchronously up to the first wait
    // The id is nonzero even if the routine ended during its first step; IsRunning then reports
    // false.
    return handle;
}

void RoutineService::Stop(RoutineTask& t) {
    if (t.finished || t.stopped) return;
    if (!t.running) {
        Finish(t);
        return;
    }
    // Its frames are executing: end it when it next suspends. To everyone else it is over now.
    t.stopped = true;
    // Finish will unlist it again later, which is harmless because missing entries are ignored.
    Unlist(t);
}

void RoutineService::Unlist(const RoutineTask& t) {
    byId_.erase(t.id);
    if (!t.component) return;
    auto it = byComponent_.find(t.component);
    if (it == byComponent_.end()) return;
    std::erase(it->second, &t);
    if (it->second.empty()) byComponent_.erase(it);
}

bool RoutineService::Stop(std::uint64_t id, RunnerKind runner, const Component* component) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return false;
    RoutineTask* t = it->second;
    // A null component accepts a task of any component, but the runner kind must still match.
    if (t->runner != runner || (component && t->component != component)) return false;
    Stop(*t);
    return true;
}

void RoutineService::StopAll(RunnerKind runner) {
    auto& tasks = runner == RunnerKind::Scheduler ? scheduler_ : components_;
    Busy busy(busy_);
    // Only the routines there now: ones started by the destructors of stopped frames run on.
    for (std::size_t i = 0, n = tasks.size(); i < n; ++i) Stop(*tasks[i]);
}

void RoutineService::StopAllOf(const Component& component) {
    auto it = byComponent_.find(&component);
    if (it == byComponent_.end()) return;
    // Taking the list out first matters, as Stop would otherwise erase from the vector being
    // walked. Routines that destructors start meanwhile go into a fresh list and are not stopped
    // here.
    std::vector<RoutineTask*> tasks = std::move(it->second);
    byComponent_.erase(it);
    Busy busy(busy_);
    for (RoutineTask* t : tasks) Stop(*t);
}

bool RoutineService::IsRunning(std::uint64_t id) const { return byId_.count(id) != 0; }

int RoutineService::CountRunning(RunnerKind runner) const {
    int n = 0;
    for (const auto& [id, t] : byId_) n += t->runner == runner;
    return n;
}

void RoutineService::Finish(RoutineTask& t) {
    if (t.finished) return;
    // Set before anything is destroyed, so a destructor that stops this routine again returns at
    // once.
    t.finished = true;
    t.wait = WaitKind::None;
    t.condition = nullptr;
    Unlist(t);
    needsSweep_ = true;
    Routine::Handle root = t.root;
    t.root = {};
    t.leaf = {};
    // Released only when this function returns, so the owner's memory outlasts the destructors run
    // by destroying the frames.
    std::shared_ptr<Object> owner = std::move(t.owner);
    // Destroys the awaited sub-routines too; their locals' destructors may call back in here.
    if (root) root.destroy();
}

// ---- waiting and resuming -----------------------------------------------------------------------

void RoutineService::BeginWait(RoutineTask* t, std::coroutine_handle<> leaf, WaitKind kind) {
    if (!t) return;
    t->leaf = leaf;
    t->wait = kind;
    // A wait begun in frame 10 is passed over for the rest of frame 10 and first tested in frame
    // 11.
    t->waitFrame = Time::frameCount;
    t->condition = nullptr;
}

void RoutineService::WaitEndOfFrame(RoutineTask* t) {
    if (t) endOfFrame_.push_back(t);
}

bool RoutineService::OwnerAlive(const RoutineTask& t) const {
    if (t.runner == RunnerKind::Component) return t.component->isActiveAndEnabled();
    // A scheduler routine without an owner is never dropped on this account.
    return !t.owner || t.owner->IsAlive();
}

void RoutineService::Resume(RoutineTask& t) {
    t.wait = WaitKind::None;
    t.condition = nullptr;
    t.running = true;
    // Returns when a routine of the chain suspends on a wait or the root ends. Until then the
    // running flag turns a stop into a mere request, because these frames are in use.
    t.leaf.resume();
    t.running = false;
    // A component's routine that failed takes its component down with it, as a failed Update would
    // (held here: finishing the routine lets go of its owner).
    std::shared_ptr<Object> failedOwner = t.failed ? t.owner : nullptr;
    if (t.stopped || t.root.done()) Finish(t);
    if (failedOwner && t.runner == RunnerKind::Component && t.component->IsAlive()) {
        // Cleared first so that the failure is reported once.
        t.failed = false;
        Engine::Get().ComponentFailed(*t.component, "a routine", t.error);
    }
}

void RoutineService::RunWaits(std::vector<std::unique_ptr<RoutineTask>>& tasks) {
    const int frame = Time::frameCount;
    const double dt = Time::deltaTime;
    Busy busy(busy_);
    // Routines started during this pass are appended; they have just waited and are not due before next frame.
    for (std::size_t i = 0, n = tasks.size(); i < n; ++i) {
        RoutineTask* t = tasks[i].get();
        if (t->finished || t->running || t->wait == WaitKind::None || t->wait == WaitKind::EndOfFrame) continue;
        // Tested before the frame check, so a routine whose owner is gone is dropped even in the
        // frame its wait began.
        if (!OwnerAlive(*t)) {
            Finish(*t);
            continue;
        }
        if (t->waitFrame >= frame) continue;
        bool ready = false;
        switch (t->wait) {
            case WaitKind::NextFrame: ready = true; break;
            case WaitKind::Seconds:
                // With frames of 0.02, a wait of 0.05 leaves 0.03, 0.01 and then -0.01, ending on
                // the third counted frame. A wait of 0 or less ends on the first.
                t->remaining -= dt;
                ready = t->remaining <= t->tolerance;
                break;
            case WaitKind::Until:
            case WaitKind::While: {
                // An empty function cannot be asked, so the wait simply ends.
                if (!t->condition || !*t->condition) {
                    ready = true;
                    break;
                }
                bool holds = false;
                t->running = true;  // the condition lives in the routine's frame
                try {
                    holds = (*t->condition)();
                } catch (const std::exception& e) {
                    Log::Error(std::string("A routine's wait condition failed: ") + e.what());
                    // Ends the routine without marking it failed, so its component is not reported
                    // to the engine as it would be for an error in the body.
                    t->stopped = true;
                } catch (...) {
                    Log::Error("A routine's wait condition failed");
                    t->stopped = true;
                }
                t->running = false;
                if (t->stopped) {
                    Finish(*t);
                    continue;
                }
                // Until is ready when the condition is true, While when it is false.
                ready = (t->wait == WaitKind::Until) == holds;
                break;
            }
            // Ended routines leave the id index at once, so one that ends earlier in this pass can
            // release its waiter in the same frame.
            case WaitKind::Routine: ready = !IsRunning(t->awaited); break;
            default: break;
        }
        if (ready) Resume(*t);
    }
}

void RoutineService::SchedulerStep() { RunWaits(scheduler_); }

void RoutineService::ComponentRoutineStep() {
    RunDelayedCalls();
    RunWaits(components_);
}

void RoutineService::EndOfFrameStep() {
    if (!endOfFrame_.empty()) {
        std::vector<RoutineTask*> due;
        due.swap(endOfFrame_);  // routines that wait again now wait for the next frame's end
        Busy busy(busy_);
        for (RoutineTask* t : due) {
            // An entry may have been finished by a routine resumed earlier in this loop.
            if (t->finished || t->wait != WaitKind::EndOfFrame) continue;
            if (!OwnerAlive(*t)) {
                Finish(*t);
                continue;
            }
            Resume(*t);
        }
    }
    Sweep();
}

void RoutineService::Sweep() {
    if (!needsSweep_ || busy_ > 0) return;
    needsSweep_ = false;
    // This must come before the entries are freed, since it reads the finished flag through raw
    // pointers to them.
    std::erase_if(endOfFrame_, [](RoutineTask* t) { return t->finished; });
    auto gone = [](const std::unique_ptr<RoutineTask>& t) { return t->finished; };
    std::erase_if(scheduler_, gone);
    std::erase_if(components_, gone);
}

// Pending delayed calls survive disabling; only destruction cancels them.
void RoutineService::ComponentDisabled(Component& c) { StopAllOf(c); }

void RoutineService::ComponentDestroyed(Component& c) {
    StopAllOf(c);
    CancelInvoke(c, nullptr);
}

void RoutineService::Clear() {
    // Freed frames may start routines from their destructors: go round until nothing is left (within reason).
    for (int pass = 0; pass < 8 && !byId_.empty(); ++pass) {
        StopAll(RunnerKind::Scheduler);
        StopAll(RunnerKind::Component);
    }
    for (auto& d : delayed_) {
        d.done = true;
        d.keep.reset();
    }
    // Within a running loop the calls are only marked done, as that loop still indexes the list;
    // RunDelayedCalls erases them later.
    if (busy_ == 0) delayed_.clear();
    Sweep();
}

// ---- delayed calls ------------------------------------------------------------------------------

void RoutineService::Invoke(Component& c, const std::string& method, float delaySeconds) {
    if (!c.IsAlive()) return;
    const TypeInfo* type = Registry::Get().TypeOf(c);
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m || m->arg != ArgKind::None) {
        Log::Error("Cannot invoke \"" + method + "\" on " + Describe(c, "a component") + ": " +
                   (!type ? "its class is not registered"
                    : !m  ? "no such method"
                          : "the method takes an argument"));
        return;
    }
    // Negative delays become 0, and the recorded frame still holds the call back until a later
    // frame.
    const double delay = std::max(0.0, static_cast<double>(delaySeconds));
    delayed_.push_back({&c, c.weak_from_this().lock(), method, delay, SecondsTolerance(delay), Time::frameCount});
}

void RoutineService::CancelInvoke(const Component& c, const std::string* method) {
    for (auto& d : delayed_)
        if (!d.done && d.component == &c && (!method || d.method == *method)) d.done = true;
}

bool RoutineService::IsInvoking(const Component& c, const std::string* method) const {
    for (const auto& d : delayed_)
        if (!d.done && d.component == &c && (!method || d.method == *method)) return true;
    return false;
}

void RoutineService::RunDelayedCalls() {
    if (delayed_.empty()) return;
    const int frame = Time::frameCount;
    const double dt = Time::deltaTime;
    Busy busy(busy_);
    for (std::size_t i = 0, n = delayed_.size(); i < n; ++i) {
        DelayedCall& d = delayed_[i];  // invalid after the call below: the callee may add calls
        if (d.done || d.frame >= frame) continue;
        d.remaining -= dt;
        if (d.remaining > d.tolerance) continue;
        // Marked before the call, so the method sees itself as no longer pending and may schedule
        // itself again. The new entry lies beyond n and waits for a later frame.
        d.done = true;
        Component* c = d.component;
        // Keeps the component's memory valid through the call and the error handling, even if the
        // method destroys it.
        std::shared_ptr<Object> keep = std::move(d.keep);
        std::string method = std::move(d.method);  // done: nothing reads it any more
        if (!c->IsAlive()) continue;
        std::string error;
        bool called = false;
        try {
            called = Registry::Get().Call(*c, method, MethodArg{}, &error);
        } catch (const std::exception& e) {
            Engine::Get().ComponentFailed(*c, "Invoke", e.what());
            continue;
        } catch (...) {
            Engine::Get().ComponentFailed(*c, "Invoke", "an unknown error");
            continue;
        }
        if (!called)
            Log::Error("Cannot invoke \"" + method + "\" on " + Describe(*c, "a component") + ": " + error);
    }
    // A count of 1 is this function's own loop. If it is higher, an outer loop may still be
    // indexing the list, and erasing would shift its entries.
    if (busy_ == 1) std::erase_if(delayed_, [](const DelayedCall& d) { return d.done; });
}

}  // namespace arbook::detail
