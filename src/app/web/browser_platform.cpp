// The browser's platform set (declared in platform_set.h): the page's canvas is the window and WebGL 2 draws
// into it, sound goes through emscripten's OpenAL (Web Audio), pages come into view by script (the scripted
// tracker: the image tracker is not in the browser build yet), clips play the synthetic decoder's frames, the
// store is the project's `arbook serve` through the browser's fetch where the cloud settings name the server,
// else the local one in the data folder (kept in IndexedDB), web addresses open in a new tab.
#include "app/platform_set.h"
#include "platform/audio/openal_output.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/screen.h"
#include "platform/device/camera_devices.h"
#include "platform/device/web/canvas_window.h"
#include "platform/device/web/page_url_opener.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/recording_render_backend.h"
#include "platform/render/rendering.h"
#include "platform/tracker/scripted_backend.h"
#include "platform/tracker/tracker_camera.h"

namespace arbook::app {

std::unique_ptr<PlatformSet> BuildBrowserPlatform(const PlatformOptions& o) {
    auto set = std::make_unique<PlatformSet>();
    PlatformSet& s = *set;
    s.name = o.realTime ? "browser" : "browser-headless";
    if (!o.data.empty()) Paths::SetData(o.data);
    if (!o.camera.empty()) {
        s.Fail(PlatformPart::Camera, "the browser build reads no camera yet (pages come into view by script)");
        return set;
    }
    // Headless (the scenario runner's fixed steps) and real time alike draw into the canvas when asked to show
    // it; a headless script without pictures keeps the recording renderer, so its log and dump are the desktop's.
    if (o.realTime || o.pictures) {
        std::string error;
        if (auto gles = gl::GlRenderBackend::Create(error)) {
            Log::Info("Rendering with " + gles->description());
            gl::GlRenderBackend* shown = gles.get();
            s.window = std::make_unique<CanvasWindow>([shown] {
                int w = 0, h = 0;
                Rendering::ScreenSize(w, h);
                shown->ShowScreen(w, h);
            });
            s.render = std::move(gles);
            s.SetReadsPixels(true);
        } else if (o.pictures) {
            s.Fail(PlatformPart::Pictures, error);
            return set;
        } else {
            // The page says so too (its WebGL 2 check); the run goes on without pictures.
            Log::Error("No WebGL 2: " + error);
        }
    }
    if (!s.render) s.render = std::make_unique<RecordingRenderBackend>();
    if (!s.window) s.window = std::make_unique<NullWindow>(Screen::width(), Screen::height());
    // The page always has Web Audio behind OpenAL (it starts playing after the first tap).
    if (o.realTime && o.sound) {
        std::string error;
        if (auto sound = OpenAlOutput::Open(OpenAlOutput::Device::System, error)) {
            Log::Info("Sound: OpenAL device \"" + sound->deviceName() + "\"");
            s.audio = std::move(sound);
        } else {
            Log::Warning("No sound: " + error);
        }
    }
    if (!s.audio) s.audio = std::make_unique<AudioOutput>();
    s.cameras = std::make_unique<SyntheticCameraBackend>();
    s.trackerFrames = std::make_unique<SyntheticTrackerFrames>();
    s.tracker = std::make_unique<ScriptedTrackerBackend>();
    s.cloudStore = &ServerOrLocalStore;
    if (o.realTime) s.urls = std::make_unique<PageUrlOpener>();
    return set;
}

}  // namespace arbook::app
