#pragma once
// Work handed to the main thread from other threads (cloud task continuations).
// The engine drains the queue at the end of every frame; nothing else runs it.
#include <functional>

namespace arbook {

class MainThread {
public:
    // Queue a call; safe from any thread.
    static void Post(std::function<void()> fn);
    // Run every queued call on the calling (main) thread; calls posted meanwhile wait for the next drain.
    static void Drain();
    // Number of calls waiting.
    static std::size_t Pending();
    // True on the thread that first called MarkMain() (the engine does at start).
    static bool IsMainThread();
    static void MarkMain();
    // Drop every queued call (test fixtures between cases).
    static void Reset();
};

}  // namespace arbook
