#pragma once
// The platform of one run: what the run asks of it (PlatformOptions, one value with no platform in it) and the
// backends one function builds from that (PlatformSet): the renderer, the window, sound output, video decoding,
// the camera devices (which the tracker camera, camera textures and the camera background read), the tracker
// camera's frames, the recognition backend, the cloud store and the web-address opener.
//
// A platform is one such function, in a file of its own: BuildDesktopPlatform (desktop_platform.cpp) is the
// desktop's; BuildPlatform is the one of the platform the build is for. Nothing else in the app makes a backend or
// asks which one it has: what a run needs to know of its platform is a capability of the set (ReadsPixels,
// HasWindow).
//
//   auto platform = BuildPlatform(options);
//   if (!platform->Ok()) ... platform->Error() ...     // the parts built so far are torn down with the set
//   platform->Install();                               // each backend to its subsystem
//   Host host(hostOptions, platform->Window());
//   ... run ...
//   platform->Shutdown();                              // (or the destructor) in reverse order of construction
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/cloud/settings.h"
#include "platform/core/camera_frame.h"
#include "platform/device/platform_window.h"
#include "platform/device/url_opener.h"
#include "platform/render/render_backend.h"
#include "platform/tracker/tracker_backend.h"
#include "platform/video/video_decoder.h"

namespace arbook::app {

struct PlatformOptions {
    // False: headless (fixed steps, deterministic stand-ins, silent); true: real time on the wall clock.
    bool realTime = false;
    // The frames are read back as pictures (shots, a recording): a renderer that draws real pixels, and clips
    // decoded for real (in step with game time when headless).
    bool pictures = false;
    // Real time: a window where there is a display, of this size and title.
    bool window = true;
    int windowWidth = 1280;
    int windowHeight = 720;
    std::string windowTitle = "arbook";
    // With a window: keep what it shows last too (a picture of the window itself).
    bool windowPicture = false;
    // The phone's one camera (synthetic:SCRIPT, a video file, /dev/videoN; empty: the stand-in cameras) and
    // its calibration (empty: the content's camera.json when there is one).
    std::string camera;
    std::string calibration;
    // Real time: sound through the machine's sound device (else, and headless, the silent output).
    bool sound = true;
    // The content folder (its camera.json) and the data folder the cloud store's settings and files are read
    // in (empty: as set already).
    std::string content;
    std::string data;
};

// The part a set could not build.
enum class PlatformPart { None, Camera, Pictures, Window };

class PlatformSet {
public:
    PlatformSet() = default;
    PlatformSet(const PlatformSet&) = delete;
    PlatformSet& operator=(const PlatformSet&) = delete;
    ~PlatformSet() { Shutdown(); }

    // What was built, in the order it is built; Install hands these on (they are then empty).
    std::string name;
    std::unique_ptr<RenderBackend> render;
    // Called once the renderer is gone (the GL set ends its EGL display there).
    std::function<void()> endRenderer;
    std::unique_ptr<PlatformWindow> window;  // never null once built: a null window without a display
    std::unique_ptr<AudioOutput> audio;
    VideoDecoderFactory video;               // null: the synthetic decoder
    std::unique_ptr<CameraBackend> cameras;
    // The tracker camera's own source; null: the tracker reads `trackerDevice` of the camera devices.
    std::unique_ptr<CameraSource> trackerFrames;
    std::string trackerDevice;
    std::unique_ptr<TrackerBackend> tracker;
    cloud::StoreMaker cloudStore = nullptr;  // null: the local stores only
    std::unique_ptr<UrlOpener> urls;         // null: web addresses are only recorded

    // What the run can ask of the set.
    bool ReadsPixels() const { return readsPixels_; }
    bool HasWindow() const { return window && window->HasSurface(); }
    PlatformWindow& Window() { return *window; }

    bool Ok() const { return failed_ == PlatformPart::None; }
    PlatformPart FailedPart() const { return failed_; }
    const std::string& Error() const { return error_; }
    // For the set's builder: the part that could not be built, and why.
    void Fail(PlatformPart part, std::string error);
    void SetReadsPixels(bool on) { readsPixels_ = on; }

    // Hand every backend to its subsystem (once).
    void Install();
    // Every subsystem back to its stand-in and every part let go, in reverse order of construction: the
    // web-address opener, the cloud store (its instances finish their calls), the tracker, the tracker camera,
    // the camera devices, video decoding, sound, the window, the renderer. A second call does nothing.
    void Shutdown();

private:
    bool installed_ = false;
    bool ownsUrlOpener_ = false;
    bool shutDown_ = false;
    bool readsPixels_ = false;
    PlatformPart failed_ = PlatformPart::None;
    std::string error_;
};

// The set of the platform this build is for: the browser's in a browser build (Emscripten), else the desktop's.
std::unique_ptr<PlatformSet> BuildPlatform(const PlatformOptions& options);

// The desktop (desktop_platform.cpp): OpenGL ES through EGL for pictures and windows (else the recording
// renderer, which draws nothing), an SDL2 window where there is a display, sound through OpenAL Soft (the sound
// card, else its loopback mixer), clips decoded by FFmpeg, the camera named (else the stand-in cameras, the
// tracker reading the first one in real time and still frames headless), the image tracker on a named camera
// (else the scripted one), the local stores or a project's server (DesktopCloudStore), the desktop's URL opener.
std::unique_ptr<PlatformSet> BuildDesktopPlatform(const PlatformOptions& options);

// The browser, in its own file of the browser build.
std::unique_ptr<PlatformSet> BuildBrowserPlatform(const PlatformOptions& options);

// The store for the cloud settings, on both platforms (cloud_store.cpp): "embedded" (SQLite in the data folder),
// "postgres" (the desktop's only), or a project's `arbook serve` ("server", over the platform's HTTP transport).
std::shared_ptr<cloud::Backend> ServerOrLocalStore(const cloud::CloudSettings& settings);
inline std::shared_ptr<cloud::Backend> DesktopCloudStore(const cloud::CloudSettings& settings) {
    return ServerOrLocalStore(settings);
}

}  // namespace arbook::app
