#pragma once
// The order of the engine services within each frame step, first to last: the one place that says who
// runs before whom. A new service adds its entry here, at the place its step needs.
namespace arbook {

enum class ServiceOrder : int {
    // Step 5: a press and release of the pointer over a button clicks it first, so this frame's
    // routines and tweens see the click.
    kPointerClicks = 0,
    // Earlier hand-overs: finished packaged-file reads, so anything below sees them.
    kDeviceFileReads,
    // Tracker data that finished loading in the background.
    kTrackerUtility,
    // Media clocks, ahead of routines and tweens: a routine waiting for a sound, video, timeline or
    // effect sees this frame's state.
    kAudio,
    kVideo,
    kTimeline,
    kAnimation,
    kAnimator,
    kParticles,
    // Global routines, then tweens (step 5); component routines (6) and end-of-frame routines (9).
    kRoutines,
    kTweens,
    // Step 8: cameras render, then the frame's pictures are taken from what they drew.
    kRender,
    kScreenshots,
    kScreenRecording,
    // Step 9, after end-of-frame routines: the input's per-frame state is cleared.
    kDeviceFrame,
    // Step 9, last: the account code's cloud answers.
    kAccountSync,
};

}  // namespace arbook
