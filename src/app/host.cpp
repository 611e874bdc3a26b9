/*
 * Drives the engine frame by frame, in fixed steps or paced by a clock. Both ways handle the
 * waiting window events first, then call the before-frame hook and step the engine, so input takes
 * effect in the same frame. A quit seen among the events ends the run before another step.
 */
#include "app/host.h"

#include <algorithm>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace arbook::app {

namespace {
constexpr std::size_t kKeptSteps = 1000;
}

// A null window is replaced by a NullWindow, so window_ is never null. The other constructor only
// borrows its window, which must outlive the Host.
Host::Host(HostOptions options, std::unique_ptr<PlatformWindow> window)
    : options_(options), ownWindow_(window ? std::move(window) : std::make_unique<NullWindow>()),
      window_(ownWindow_.get()) {
    UseWallClock();
}

Host::Host(HostOptions options, PlatformWindow& window) : options_(options), window_(&window) { UseWallClock(); }

void Host::UseWallClock() {
    clock_ = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    sleep_ = [](double s) {
        if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
    };
}

void Host::SetClock(Clock clock, Sleep sleep) {
    clock_ = std::move(clock);
    sleep_ = std::move(sleep);
}

bool Host::Done(int framesRun) const {
    if (quit_) return true;
    // A frame count of zero or more wins over the time limit; a negative one means run by seconds.
    if (options_.frames >= 0) return framesRun >= options_.frames;
    return Time::time >= options_.seconds - 1e-4f;
}

void Host::PumpEvents() {
    WindowEvent e;
    while (window_->PollEvent(e)) {
        if (e.type == WindowEventType::Quit) quit_ = true;
        // A Quit is noted before the filter sees it, so the filter cannot swallow it.
        if (eventFilter_ && eventFilter_(e)) continue;
        ApplyWindowEvent(e);
    }
}

int Host::Run() {
    Engine& engine = Engine::Get();
    int frames = 0;
    if (options_.mode == HostMode::Headless) {
        // Fixed steps: the count is worked out up front so float sums cannot add or drop a frame.
        const int total = options_.frames >= 0
                              ? options_.frames
                              : static_cast<int>(std::ceil(options_.seconds / options_.dt - 1e-4f));
        // For 2.5 s at 1/30 s the quotient is about 75; taking off 1e-4 before rounding up keeps a
        // result just above 75 from becoming 76.
        for (; frames < total && !quit_; ++frames) {
            PumpEvents();
            if (quit_) break;
            if (beforeFrame_) beforeFrame_(Time::time);
            engine.Step(options_.dt);
        }
        return frames;
    }

    while (Frame()) {
    }
    return frames_;
}

bool Host::Frame() {
    if (Done(frames_)) return false;
    const double budget = options_.targetFps > 0 ? 1.0 / options_.targetFps : 0;
    const double start = clock_();
    PumpEvents();
    if (quit_) return false;
    // The first frame takes one budget's worth (nothing has passed yet).
    float dt = frames_ == 0 ? static_cast<float>(budget > 0 ? budget : options_.dt) : static_cast<float>(start - last_);
    // The lower bound keeps time moving when two clock readings are equal; the upper one turns a
    // long stall into one short step.
    dt = std::clamp(dt, 1e-6f, options_.maxDt);
    last_ = start;
    if (beforeFrame_) beforeFrame_(Time::time);
    Engine::Get().Step(dt);
    window_->Present();
    steps_.push_back(dt);
    if (steps_.size() > kKeptSteps) steps_.erase(steps_.begin());
    ++frames_;
    // Sleeps only for what is left of the budget: at 60 fps, a frame that took 5 ms waits about
    // 11.7 ms. An overrun gives a negative value, which the default sleep ignores.
    if (budget > 0) sleep_(budget - (clock_() - start));
    return true;
}

}  // namespace arbook::app
