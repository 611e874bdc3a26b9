#include "app/backend_bundle.h"

#include "platform/audio/audio_mixer.h"
#include "platform/device/application.h"
#include "platform/device/camera_devices.h"
#include "platform/render/rendering.h"
#include "platform/tracker/tracker.h"
#include "platform/tracker/tracker_camera.h"

// Installing a set is the same on every platform (the browser's set too); choosing one is not.
namespace arbook::app {

void InstallBackends(BackendBundle& b) {
    Rendering::SetBackend(std::move(b.render));
    AudioMixer::Get().SetOutput(b.audio ? std::move(b.audio) : std::make_unique<AudioOutput>());
    SetVideoDecoderFactory(std::move(b.video));
    b.video = nullptr;
    CameraDevices::SetBackend(std::move(b.cameras));
    if (b.trackerFrames)
        TrackerCamera::Instance().SetFrameSource(std::move(b.trackerFrames));
    else
        TrackerCamera::Instance().UseDevice(b.trackerDevice);
    Tracker::Instance().SetBackend(std::move(b.tracker));
    if (b.urls) Application::SetUrlOpener(std::move(b.urls));
}

}  // namespace arbook::app
