#pragma once
// The phone's cameras: the synthetic camera backend, the device list headless runs and tests use.
// A webcam backend fits behind the same core interface (platform/core/camera_frame.h) and is chosen
// with the other backends at start-up. Synthetic cameras are configured (name, facing, size, rotation,
// mirroring) and draw either a picture from the content folder ("images/page1", scaled to the camera's
// size) or a gradient (red across, green up, blue stepping with each frame read).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/camera_frame.h"

namespace arbook {

using WebCamDevice = CameraDeviceInfo;

struct SyntheticCamera {
    std::string name;
    bool front = false;
    int width = 640;
    int height = 480;
    int rotation = 0;
    bool mirrored = false;
    std::string image;  // content path of a picture, or "" for the gradient
};

class SyntheticCameraBackend : public CameraBackend {
public:
    SyntheticCameraBackend();
    std::vector<CameraDeviceInfo> Devices() override;
    std::unique_ptr<CameraSource> Open(const std::string& device, int requestedWidth, int requestedHeight,
                                       std::string& error) override;

    // Replace the cameras (a back "Back Camera" and a front "Front Camera", 640 x 480, at start).
    void SetCameras(std::vector<SyntheticCamera> cameras) { cameras_ = std::move(cameras); }
    const std::vector<SyntheticCamera>& cameras() const { return cameras_; }
    static std::vector<SyntheticCamera> DefaultCameras();

private:
    std::vector<SyntheticCamera> cameras_;
};

class CameraDevices {
public:
    static std::vector<WebCamDevice> devices() { return Cameras::devices(); }
    static CameraBackend& Backend() { return Cameras::Backend(); }
    // Null restores a fresh synthetic backend.
    static void SetBackend(std::unique_ptr<CameraBackend> backend);
    // The synthetic backend when it is the one in use, else null.
    static SyntheticCameraBackend* Synthetic();
    static void Reset();
};

}  // namespace arbook
