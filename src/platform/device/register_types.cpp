#include "platform/device/register_types.h"

#include "platform/core/engine.h"
#include "platform/core/engine_service.h"
#include "platform/device/application.h"
#include "platform/device/camera_devices.h"
#include "platform/device/device_script_actions.h"
#include "platform/device/gallery_saver.h"
#include "platform/device/input.h"
#include "platform/device/packaged_files.h"
#include "platform/core/screen.h"
#include "platform/render/webcam_texture.h"

namespace arbook {

namespace {

// Before the frame's routines, so a routine waiting for a read sees it done in the frame it completes.
class FileReadStep : public EngineService {
public:
    void SchedulerStep() override { PackagedFiles::CompletePending(); }
    void Reset() override { PackagedFiles::Reset(); }
};

// Last of the frame: what this frame's code read of input and cameras moves on.
class DeviceFrameStep : public EngineService {
public:
    void EndOfFrameStep() override {
        Input::EndFrame();
        WebCamTexture::AdvanceAll();
    }
    void Reset() override { Input::Reset(); }
};

}  // namespace

void RegisterDeviceTypes(Registry&) {
    static FileReadStep files;
    static DeviceFrameStep frame;
    Engine::Get().AddService(&files, ServiceOrder::kDeviceFileReads);
    Engine::Get().AddService(&frame, ServiceOrder::kDeviceFrame);
    RegisterDeviceScriptActions();
}

void ResetDeviceStatics() {
    Screen::Reset();
    QualitySettings::Reset();
    Application::Reset();
    Input::Reset();
    WebCamTexture::StopAll();
    CameraDevices::Reset();
    GallerySaver::Reset();
    PackagedFiles::Reset();
}

}  // namespace arbook
