#pragma once
// A video of what the screen shows (`arbook play --record FILE.mp4`, the demo's tour.mp4), encoded by FFmpeg.
//
// After the frame's cameras have drawn (and after the pictures of Screenshots), the screen's pixels are read
// back from the rendering backend and encoded at a fixed rate of game time (kFps): a long frame is written
// more than once, a short one may be skipped, so the video plays at the game's own speed whatever the step.
// Screens wider than kMaxWidth are halved. A recording goes on across scene loads and across engine resets
// (the demo's legs); game time that starts again simply goes on in the video. A backend without screen
// pixels (the recording backend) records nothing and says so once.
#include <filesystem>
#include <string>

namespace arbook {

class ScreenRecorder {
public:
    static constexpr int kFps = 25;
    static constexpr int kMaxWidth = 1280;

    // Record into `file` from the next drawn frame; false with the reason (a recording already running, a
    // file that cannot be made).
    static bool Start(const std::filesystem::path& file, std::string& error);
    // Finish the file; false with the reason. Nothing to do when not recording.
    static bool Stop(std::string& error);
    static bool active();
    static int framesWritten();

    // Put the recording step after the cameras' drawing (RegisterVideoTypes does).
    static void Install();
};

}  // namespace arbook
