/*
 * Keeps a list of wait functions, one per tracked call, and uses them both to ask whether a call
 * is finished and to block on it. Add and Pending drop finished entries first. The end-of-frame
 * service blocks through WaitAll when the mode is on, while FinishPending alternates waiting with
 * draining the main thread's continuations.
 */
#include "accounts/cloud_calls.h"

#include <algorithm>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/script_actions.h"

namespace arbook {

namespace {

// Waits up to the time given for one call; true once it has finished.
using Call = std::function<bool(std::chrono::milliseconds)>;

// Shared by all the static methods and not locked, so they must be used from one thread.
struct State {
    std::vector<Call> calls;
    bool answerWithinFrame = false;
    std::chrono::milliseconds timeout{30000};
};

State& S() {
    static State s;
    return s;
}

void Prune() {
    auto& calls = S().calls;
    // A zero wait only looks, so pruning never blocks.
    auto finished = [](const Call& wait) { return wait(std::chrono::milliseconds(0)); };
    calls.erase(std::remove_if(calls.begin(), calls.end(), finished), calls.end());
}

// Runs last among the end-of-frame hooks, just before the frame's continuations are drained.
class SyncService : public EngineService {
public:
    void EndOfFrameStep() override {
        if (!S().answerWithinFrame) return;
        if (!AccountCloudCalls::WaitAll(S().timeout))
            Log::Error("Cloud calls of the account code still running after " +
                       std::to_string(S().timeout.count() / 1000) + " s");
    }
};

// The engine is given this object's address, so it is a static that outlives the registration.
SyncService& Sync() {
    static SyncService s;
    return s;
}

}  // namespace

void AccountCloudCalls::Add(Call wait) {
    Prune();
    S().calls.push_back(std::move(wait));
}

int AccountCloudCalls::Pending() {
    Prune();
    return static_cast<int>(S().calls.size());
}

bool AccountCloudCalls::WaitAll(std::chrono::milliseconds timeout) {
    // One deadline covers the whole list: with 5000 ms, a first call that takes 2000 leaves 3000
    // for the rest. The loop walks the live vector, so a wait must not track a new call.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (const Call& wait : S().calls) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Clamped to zero once time is up, so a call that has already finished still counts.
        if (!wait(std::max(left, std::chrono::milliseconds(0)))) return false;
    }
    Prune();
    return true;
}

bool AccountCloudCalls::FinishPending(std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    // A continuation may start the next call of its chain (a step's write, then the overall one), so
    // wait, run the continuations, and look again until nothing is left or the time is up.
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const bool answered = WaitAll(std::max(left, std::chrono::milliseconds(0)));
        // Drained even after a timeout, so the calls that did finish get their continuations run.
        MainThread::Drain();
        // Both must be empty: a drained continuation may have tracked a new call or queued more
        // work.
        if (Pending() == 0 && MainThread::Pending() == 0) return true;
        if (!answered || std::chrono::steady_clock::now() >= deadline) {
            Log::Warning("Cloud calls of the account code still running at the end: " + std::to_string(Pending()) +
                         " left unfinished");
            return false;
        }
    }
}

void AccountCloudCalls::SetAnswerWithinFrame(bool on, std::chrono::milliseconds timeout) {
    S().answerWithinFrame = on;
    S().timeout = timeout;
}

bool AccountCloudCalls::AnswerWithinFrame() { return S().answerWithinFrame; }

void AccountCloudCalls::Register() {
    Engine::Get().AddService(&Sync(), ServiceOrder::kAccountSync);
    ScriptActions::Register(
        {"accounts_sync",
         "the account code's cloud calls answer within the frame: optional \"on\" (default true), "
         "\"timeout\" (real seconds, default 30)",
         [](const nlohmann::json& a, std::string& e) {
             if (a.contains("on") && !a["on"].is_boolean()) {
                 e = "\"on\" must be true or false";
                 return false;
             }
             if (a.contains("timeout") && (!a["timeout"].is_number() || a["timeout"].get<double>() <= 0)) {
                 e = "\"timeout\" must be a number of seconds above 0";
                 return false;
             }
             return true;
         },
         [](const nlohmann::json& a, std::string&) {
             const bool on = a.value("on", true);
             const double seconds = a.value("timeout", 30.0);
             // Seconds become whole milliseconds, so 2.5 gives 2500. Leaving out the timeout sets
             // 30 seconds again, even if an earlier action chose another value.
             SetAnswerWithinFrame(on, std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
             return true;
         }});
}

// Forgets the tracked calls without waiting for them. The frame hook stays registered but returns
// at once while the mode is off.
void AccountCloudCalls::Reset() {
    S().calls.clear();
    S().answerWithinFrame = false;
    S().timeout = std::chrono::seconds(30);
}

}  // namespace arbook
