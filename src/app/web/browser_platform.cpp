// The browser's backend set: the page's canvas is the window and WebGL 2 draws into it, sound goes through
// emscripten's OpenAL (Web Audio), pages come into view by script (the scripted tracker: the image tracker is
// not in the browser build yet), clips play the synthetic decoder's frames, web addresses open in a new tab.
#include "app/backend_bundle.h"

#include "platform/audio/openal_output.h"
#include "platform/core/log.h"
#include "platform/device/camera_devices.h"
#include "platform/device/web/canvas_window.h"
#include "platform/device/web/page_url_opener.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/recording_render_backend.h"
#include "platform/render/rendering.h"
#include "platform/tracker/scripted_backend.h"
#include "platform/tracker/tracker_camera.h"

namespace arbook::app {

BackendBundle BuildBrowserPlatform(bool headless) {
    BackendBundle b;
    b.name = headless ? "browser-headless" : "browser";
    b.audio = std::make_unique<AudioOutput>();
    b.video = nullptr;  // the synthetic decoder
    b.cameras = std::make_unique<SyntheticCameraBackend>();
    b.trackerFrames = std::make_unique<SyntheticTrackerFrames>();
    b.tracker = std::make_unique<ScriptedTrackerBackend>();
    if (headless) {
        b.render = std::make_unique<RecordingRenderBackend>();
        return b;
    }
    b.urls = std::make_unique<PageUrlOpener>();
    std::string error;
    auto gles = gl::GlRenderBackend::Create(error);
    if (gles) {
        Log::Info("Rendering with " + gles->description());
        gl::GlRenderBackend* shown = gles.get();
        b.window = std::make_unique<CanvasWindow>([shown] {
            int w = 0, h = 0;
            Rendering::ScreenSize(w, h);
            shown->ShowScreen(w, h);
        });
        b.render = std::move(gles);
    } else {
        // The page says so too (its WebGL 2 check); the run goes on without pictures.
        Log::Error("No WebGL 2: " + error);
        b.render = std::make_unique<RecordingRenderBackend>();
    }
    // The page always has Web Audio behind OpenAL (it starts playing after the first tap).
    if (auto sound = OpenAlOutput::Open(OpenAlOutput::Device::System, error)) {
        Log::Info("Sound: OpenAL device \"" + sound->deviceName() + "\"");
        b.audio = std::move(sound);
    } else {
        Log::Warning("No sound: " + error);
    }
    return b;
}

bool BackendBundle::UseCamera(const std::string&, const std::string&, bool, std::string& error) {
    error = "the browser build reads no camera yet (pages come into view by script)";
    return false;
}

}  // namespace arbook::app
