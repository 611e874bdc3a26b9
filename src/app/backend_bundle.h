#pragma once
// The backends of one run, chosen once at start-up and installed together: rendering, sound output, video
// decoding, the camera devices (which the tracker camera, camera textures and the camera background read),
// the tracker camera's source and the recognition backend. Nothing else picks a backend.
//   Headless(): the deterministic test set (recording renderer, silent output, synthetic decoder, synthetic
//               cameras, still tracker frames, scripted tracker).
//   Desktop():  the set for a desktop run: sound through OpenAL Soft (the sound card, else its loopback
//               mixer), clips decoded by FFmpeg, the tracker reading the first camera device (shared with
//               camera textures) and web addresses going to the desktop's opener; the other backends are
//               still the stand-ins.
//   UseCamera() on either: the camera named at start is the only camera device, read by all alike.
#include <memory>
#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/core/camera_frame.h"
#include "platform/device/platform_window.h"
#include "platform/device/url_opener.h"
#include "platform/render/render_backend.h"
#include "platform/tracker/tracker_backend.h"
#include "platform/video/video_decoder.h"

namespace arbook::app {

struct BackendBundle {
    std::string name;
    std::unique_ptr<RenderBackend> render;
    std::unique_ptr<AudioOutput> audio;
    VideoDecoderFactory video;
    std::unique_ptr<CameraBackend> cameras;
    // The tracker camera's own source; null: the tracker reads `trackerDevice` of the camera devices.
    std::unique_ptr<CameraSource> trackerFrames;
    std::string trackerDevice;
    std::unique_ptr<TrackerBackend> tracker;
    std::unique_ptr<UrlOpener> urls;  // null: web addresses are only recorded
    // The platform's own window (the browser's canvas); null: the run opens a desktop window or none.
    std::unique_ptr<PlatformWindow> window;

    static BackendBundle Headless();
    static BackendBundle Desktop();

    // The phone's one camera from a `--camera` value (synthetic:SCRIPT, a video file, /dev/videoN): it becomes
    // the only camera device, which the tracker reads too (recognising pages in its pixels, in step with game
    // time when `lockstep`), so the tracker, the camera background and camera textures show one picture.
    // False with the reason when the value names no usable camera.
    bool UseCamera(const std::string& description, const std::string& calibration, bool lockstep, std::string& error);
};

// The browser's set (src/app/web/browser_platform.cpp, in the browser build only): WebGL 2 on the page's
// canvas (the window too), OpenAL on Web Audio, the scripted tracker; `headless`: the test set (the scenario
// runner's fixed steps, no window), so a script's log and dump are the desktop's.
BackendBundle BuildBrowserPlatform(bool headless);

// Hand every backend of the bundle to its subsystem (the bundle is emptied).
void InstallBackends(BackendBundle& bundle);

}  // namespace arbook::app
