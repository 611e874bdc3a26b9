#pragma once
// The cloud calls the account code has in flight. The code tracks every call it makes, so that a
// tool can let the cloud catch up with the game clock: headless runs step frames far faster than a
// store answers, and in "answer within the frame" mode each frame's end waits (in real time) for the
// tracked calls, so their continuations run in that same frame and a run is the same every time.
// The mode is for `arbook play` scripts and tests ("accounts_sync"); the app never turns it on.
#include <chrono>
#include <functional>
#include <vector>

#include "platform/cloud/task.h"

namespace arbook {

class AccountCloudCalls {
public:
    template <class T>
    static const cloud::Task<T>& Track(const cloud::Task<T>& task) {
        Add([task](std::chrono::milliseconds ms) { return task.Wait(ms); });
        return task;
    }
    // Tracked calls that have not finished yet.
    static int Pending();
    // Waits (real time) until every tracked call has finished; false on timeout.
    static bool WaitAll(std::chrono::milliseconds timeout);

    // On quit (end of a run, window closed, app sent to the background): waits for the tracked calls and
    // runs their main-thread continuations, again and again, so that a chain of calls (a step written,
    // then the overall progress) ends within `budget`. False, with one warning, if it does not.
    static bool FinishPending(std::chrono::milliseconds budget = std::chrono::seconds(5));

    // While on, every frame's end waits up to `timeout` for the tracked calls (before the frame's
    // continuations run). Logs an error once per frame that times out.
    static void SetAnswerWithinFrame(bool on, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    static bool AnswerWithinFrame();

    // Registers the frame hook and the script action "accounts_sync".
    static void Register();
    static void Reset();

private:
    // `wait` blocks up to the time given until the call has finished; true if it has (0: just looks).
    static void Add(std::function<bool(std::chrono::milliseconds)> wait);
};

}  // namespace arbook
