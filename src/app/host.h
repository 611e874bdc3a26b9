#pragma once
// The host owns the frame loop of a run.
//   Headless: a fixed dt per frame, as fast as it goes; the same input gives the same run.
//   RealTime: the wall clock drives the frames. Each frame pumps the window's events into the engine,
//             steps by the time since the last frame (capped at maxDt, so a stall is not a leap), presents,
//             and sleeps what is left of the frame's budget (1 / targetFps) unless the window paces by vsync.
// It stops after `frames` frames or `seconds` of game time (whichever is given), or when the window says Quit.
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/device/platform_window.h"

namespace arbook::app {

enum class HostMode { Headless, RealTime };

struct HostOptions {
    HostMode mode = HostMode::Headless;
    float dt = 1.0f / 60;     // headless: seconds per frame
    int frames = -1;          // stop after this many frames (-1: use seconds)
    float seconds = 10;       // stop after this much game time
    float maxDt = 0.1f;       // real time: the longest step taken at once
    float targetFps = 60;     // real time: frame pacing (0: no pacing)
};

class Host {
public:
    using Clock = std::function<double()>;                 // seconds, monotonic
    using Sleep = std::function<void(double seconds)>;

    Host(HostOptions options, std::unique_ptr<PlatformWindow> window);
    // On a window the host does not own (a platform set's, which outlives the host).
    Host(HostOptions options, PlatformWindow& window);
    // Replace the wall clock and sleeping (tests run real-time loops on a fake clock).
    void SetClock(Clock clock, Sleep sleep);
    // Called before each frame's step with the game time (timed script input).
    void SetBeforeFrame(std::function<void(float gameTime)> fn) { beforeFrame_ = std::move(fn); }
    // Sees every window event first (the desktop's stand-ins for the phone); true: the event is used up.
    void SetEventFilter(std::function<bool(const WindowEvent&)> fn) { eventFilter_ = std::move(fn); }

    // Run the loop; returns the number of frames run.
    int Run();
    // One real-time frame, for a platform whose own loop calls it (a browser's animation frames); false once
    // the run is over (nothing was run then).
    bool Frame();
    int framesRun() const { return frames_; }
    bool quitRequested() const { return quit_; }
    PlatformWindow& window() { return *window_; }
    const HostOptions& options() const { return options_; }
    // The dt of each real-time frame run, newest last (at most the last 1000).
    const std::vector<float>& steps() const { return steps_; }

private:
    void UseWallClock();
    bool Done(int framesRun) const;
    void PumpEvents();

    HostOptions options_;
    std::unique_ptr<PlatformWindow> ownWindow_;
    PlatformWindow* window_;
    Clock clock_;
    Sleep sleep_;
    std::function<void(float)> beforeFrame_;
    std::function<bool(const WindowEvent&)> eventFilter_;
    bool quit_ = false;
    int frames_ = 0;     // real-time frames run
    double last_ = 0;    // the clock at the last real-time frame's start
    std::vector<float> steps_;
};

}  // namespace arbook::app
