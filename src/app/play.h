#pragma once
// `arbook play`: run the app from a content folder: headless (fixed dt, deterministic) for tests and demos,
// otherwise in real time on the wall clock with the desktop backends.
#include <memory>
#include <string>

namespace arbook::app {

struct PlayOptions {
    std::string content = "content";
    std::string data;     // data folder; empty: the default
    std::string scene;    // empty: the content's start scene
    std::string mode;     // viewing mode: "fullscreen", "headset", "mixed"; empty: as the app starts (fullscreen)
    bool headless = false;
    bool realtime = false;  // real time even when the script's start says headless
    int frames = -1;      // -1: not given
    float seconds = -1;   // -1: not given (10 s)
    bool framesGiven = false;   // set by the command line, so "--frames -1" is refused too
    bool secondsGiven = false;
    float dt = 1.0f / 60.0f;  // headless: seconds per frame
    bool dtGiven = false;     // set by the command line: a script's start then leaves dt alone
    float fps = 60;           // real time: frames per second the loop paces to (0: as fast as it goes)
    std::string script;
    std::string camera;       // empty: the scripted tracker backend
    std::string calibration;  // camera.json for a real camera
    std::string dump;
    std::string shots;
    int shotEvery = 0;  // 0: only the shot actions and the last frame
    std::string record;  // an .mp4 of the screen (FFmpeg); empty: none
    bool quiet = false;
    bool stamp = false;  // each log line starts with the frame and the game time
};

// A run is at most this many frames and this much game time (a day and a bit).
inline constexpr int kMaxPlayFrames = 100'000'000;
inline constexpr float kMaxPlaySeconds = 100'000.0f;

// Exit codes: 0 ran, 2 bad arguments, script or scene.
int RunPlay(const PlayOptions& options);

// The same run in three parts, for a platform whose own loop runs the frames (a browser's animation frames):
//   StartPlay  everything before the first frame: -1 with `run` set, else the exit code (nothing to run);
//   PlayFrame  one frame (a headless run's fixed steps all at once); false once the run is over;
//   FinishPlay everything after the last frame (shots, the dump, the store's last calls): the exit code.
struct PlayRun;
struct PlayRunDeleter {
    void operator()(PlayRun* run) const;
};
using PlayRunPtr = std::unique_ptr<PlayRun, PlayRunDeleter>;
int StartPlay(const PlayOptions& options, PlayRunPtr& run);
bool PlayFrame(PlayRun& run);
int FinishPlay(PlayRun& run);

}  // namespace arbook::app
