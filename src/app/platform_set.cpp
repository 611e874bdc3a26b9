#include "app/platform_set.h"

#include "platform/cloud/app.h"
#include "platform/device/application.h"
#include "platform/device/camera_devices.h"
#include "platform/render/rendering.h"
#include "platform/tracker/tracker.h"
#include "platform/tracker/tracker_camera.h"

namespace arbook::app {

void PlatformSet::Fail(PlatformPart part, std::string error) {
    failed_ = part;
    error_ = std::move(error);
}

void PlatformSet::Install() {
    // A failed set installs nothing, so its Shutdown leaves the subsystems alone and only frees
    // the parts already built.
    if (installed_ || !Ok()) return;
    installed_ = true;
    Rendering::SetBackend(std::move(render));
    AudioMixer::Get().SetOutput(audio ? std::move(audio) : std::make_unique<AudioOutput>());
    SetVideoDecoderFactory(std::move(video));
    // A move need not leave the factory empty, so it is cleared by hand.
    video = nullptr;
    CameraDevices::SetBackend(std::move(cameras));
    if (trackerFrames)
        TrackerCamera::Instance().SetFrameSource(std::move(trackerFrames));
    else
        TrackerCamera::Instance().UseDevice(trackerDevice);
    Tracker::Instance().SetBackend(std::move(tracker));
    cloud::SetStoreMaker(cloudStore);
    if (urls) {
        Application::SetUrlOpener(std::move(urls));
        ownsUrlOpener_ = true;
    }
}

void PlatformSet::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    // Only an opener this set installed is taken out; one set elsewhere stays.
    if (ownsUrlOpener_) Application::SetUrlOpener(nullptr);
    urls.reset();
    if (installed_) {
        // The cloud instances finish the calls they were given before their store goes.
        cloud::App::DestroyAll();
        cloud::SetStoreMaker(nullptr);
        // The tracker's worker stops before the camera it reads.
        Tracker::Instance().SetBackend(nullptr);
    }
    // Already null after Install; this frees the tracker of a set that was never installed.
    tracker.reset();
    if (installed_) TrackerCamera::Instance().Reset();
    trackerFrames.reset();
    if (installed_) CameraDevices::SetBackend(nullptr);
    cameras.reset();
    if (installed_) SetVideoDecoderFactory(nullptr);
    video = nullptr;
    if (installed_) {
        // The sound device closes with its voices.
        AudioMixer::Get().Clear();
        AudioMixer::Get().SetOutput(nullptr);
    }
    audio.reset();
    // Install never hands the window on, so it is freed here in both cases, and a Host must run no
    // frames after this.
    window.reset();
    if (installed_) Rendering::SetBackend(nullptr);
    render.reset();
    if (endRenderer) endRenderer();
    endRenderer = nullptr;
}

std::unique_ptr<PlatformSet> BuildPlatform(const PlatformOptions& options) {
#ifdef __EMSCRIPTEN__
    return BuildBrowserPlatform(options);
#else
    return BuildDesktopPlatform(options);
#endif
}

}  // namespace arbook::app
