#include "app/backend_bundle.h"

#include "platform/audio/openal_output.h"
#include "platform/core/log.h"
#include "platform/device/application.h"
#include "platform/device/camera_devices.h"
#include "platform/render/rendering.h"
#include "platform/render/recording_render_backend.h"
#include "platform/tracker/chosen_camera.h"
#include "platform/tracker/image_backend.h"
#include "platform/tracker/scripted_backend.h"
#include "platform/tracker/tracker.h"
#include "platform/tracker/tracker_camera.h"
#include "platform/video/ffmpeg_decoder.h"

namespace arbook::app {

BackendBundle BackendBundle::Headless() {
    BackendBundle b;
    b.name = "headless";
    b.render = std::make_unique<RecordingRenderBackend>();
    b.audio = std::make_unique<AudioOutput>();
    b.video = nullptr;  // the synthetic decoder
    b.cameras = std::make_unique<SyntheticCameraBackend>();
    b.trackerFrames = std::make_unique<SyntheticTrackerFrames>();
    b.tracker = std::make_unique<ScriptedTrackerBackend>();
    return b;
}

BackendBundle BackendBundle::Desktop() {
    // Stand-ins until the desktop's renderer and webcam land.
    BackendBundle b = Headless();
    b.name = "desktop";
    // The tracker reads the first camera device, the same feed camera textures play.
    b.trackerFrames = nullptr;
    b.trackerDevice = "";
    b.urls = std::make_unique<SystemUrlOpener>();
    // Clips decoded by FFmpeg on a worker; the frame never waits for it.
    b.video = [] { return std::make_unique<FfmpegVideoDecoder>(/*lockstep=*/false); };
    // Sound through OpenAL Soft: the sound card, or without one the loopback mixer (same voices, same timing).
    std::string error;
    if (auto sound = OpenAlOutput::OpenBest(error)) {
        Log::Info("Sound: OpenAL device \"" + sound->deviceName() + "\"");
        b.audio = std::move(sound);
    } else {
        Log::Warning("No sound: " + error);
    }
    return b;
}

bool BackendBundle::UseCamera(const std::string& description, const std::string& calibration, bool lockstep,
                              std::string& error) {
    // Opened once here so that a camera that cannot be used stops the run before it starts.
    if (!ChosenCameraBackend::Check(description, calibration, error)) return false;
    cameras = std::make_unique<ChosenCameraBackend>(description, calibration);
    trackerFrames = nullptr;
    trackerDevice = description;
    tracker = std::make_unique<ImageTrackerBackend>(lockstep);
    return true;
}

}  // namespace arbook::app
