// The desktop's platform set (declared in platform_set.h).
#include <filesystem>

#include "app/platform_set.h"
#include "platform/audio/openal_output.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/screen.h"
#include "platform/device/camera_devices.h"
#include "platform/device/sdl_window.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/recording_render_backend.h"
#include "platform/tracker/chosen_camera.h"
#include "platform/tracker/image_backend.h"
#include "platform/tracker/scripted_backend.h"
#include "platform/tracker/tracker_camera.h"
#include "platform/video/ffmpeg_decoder.h"

namespace arbook::app {

namespace {

// OpenGL ES on a headless context, for pictures and windows alike; false with the reason.
bool UseGl(PlatformSet& set, std::string& error) {
    auto gles = gl::GlRenderBackend::Create(error);
    if (!gles) return false;
    Log::Info("Rendering with " + gles->description());
    set.render = std::move(gles);
    // The display ends with the renderer, so the driver's threads are gone before the process ends.
    set.endRenderer = [] { gl::Context::EndDisplay(); };
    set.SetReadsPixels(true);
    return true;
}

}  // namespace

std::unique_ptr<PlatformSet> BuildDesktopPlatform(const PlatformOptions& o) {
    auto set = std::make_unique<PlatformSet>();
    PlatformSet& s = *set;
    s.name = o.realTime ? "desktop" : "headless";
    if (!o.data.empty()) Paths::SetData(o.data);

    // A camera that cannot be used stops the run before anything starts: opened once here to know.
    std::string calibration = o.calibration;
    if (!o.camera.empty()) {
        std::error_code ec;
        const auto own = std::filesystem::path(o.content) / "camera.json";
        if (calibration.empty() && !o.content.empty() && std::filesystem::is_regular_file(own, ec))
            calibration = own.string();
        std::string error;
        if (!ChosenCameraBackend::Check(o.camera, calibration, error)) {
            s.Fail(PlatformPart::Camera, error);
            return set;
        }
    }

    // The renderer. Pictures need real pixels: OpenGL ES, or a clear error (never black frames).
    if (o.pictures) {
        std::string error;
        if (!UseGl(s, error)) {
            s.Fail(PlatformPart::Pictures, error);
            return set;
        }
    }
    // On a display a real-time run gets a window, and the window needs pixels: OpenGL ES draws them. The context
    // comes first: made after the window, the driver refuses to make it current.
    if (o.realTime && o.window && SdlWindow::DisplayAvailable()) {
        std::string why;
        if (!s.ReadsPixels() && !UseGl(s, why)) {
            s.Fail(PlatformPart::Window, "a window needs OpenGL ES: " + why);
            return set;
        }
        auto sdl = SdlWindow::Open(o.windowTitle, o.windowWidth, o.windowHeight, why);
        if (!sdl) {
            s.Fail(PlatformPart::Window, why);
            return set;
        }
        Screen::SetSize(sdl->width(), sdl->height());
        Log::Info("Window " + std::to_string(sdl->width()) + " x " + std::to_string(sdl->height()) + " (SDL2)");
        sdl->KeepShownFrame(o.windowPicture);
        s.window = std::move(sdl);
    } else if (o.realTime && o.window) {
        Log::Info("No display for a window: running in real time without a window");
    }
    if (!s.render) s.render = std::make_unique<RecordingRenderBackend>();
    if (!s.window) s.window = std::make_unique<NullWindow>(Screen::width(), Screen::height());

    // Sound through OpenAL Soft in real time: the sound card, or without one the loopback mixer (same voices,
    // same timing). Headless runs are silent.
    if (o.realTime && o.sound) {
        std::string error;
        if (auto sound = OpenAlOutput::OpenBest(error)) {
            Log::Info("Sound: OpenAL device \"" + sound->deviceName() + "\"");
            s.audio = std::move(sound);
        } else {
            Log::Warning("No sound: " + error);
        }
    }
    if (!s.audio) s.audio = std::make_unique<AudioOutput>();

    // Clips decoded by FFmpeg: in real time on a worker (the frame never waits for it); in pictures of a
    // headless run in step with game time, so what is drawn shows the clip's own frames. Otherwise the
    // synthetic decoder.
    if (o.realTime)
        s.video = [] { return std::make_unique<FfmpegVideoDecoder>(/*lockstep=*/false); };
    else if (o.pictures)
        s.video = [] { return std::make_unique<FfmpegVideoDecoder>(/*lockstep=*/true); };

    // The camera named is the phone's one camera, read by the tracker, camera textures and the camera
    // background alike; pages are recognised in its pixels (headless in step with game time; in real time the
    // frame never waits for recognition). Without one: the stand-in cameras, the tracker reading the first in
    // real time and its still frames headless, and the scripted tracker.
    if (!o.camera.empty()) {
        s.cameras = std::make_unique<ChosenCameraBackend>(o.camera, calibration);
        s.trackerDevice = o.camera;
        s.tracker = std::make_unique<ImageTrackerBackend>(/*lockstep=*/!o.realTime);
        Log::Info("Camera: " + o.camera + " (pages are recognised in its frames)");
    } else {
        s.cameras = std::make_unique<SyntheticCameraBackend>();
        if (!o.realTime) s.trackerFrames = std::make_unique<SyntheticTrackerFrames>();
        s.tracker = std::make_unique<ScriptedTrackerBackend>();
    }

    s.cloudStore = &ServerOrLocalStore;
    // Web addresses go to the desktop's opener in real time; headless runs only record them.
    if (o.realTime) s.urls = std::make_unique<SystemUrlOpener>();
    return set;
}

}  // namespace arbook::app
