#pragma once
// The phone's cameras: the device list and the streams camera textures play from. The camera backend
// in use is the synthetic one unless another is set (a webcam backend later fits behind CameraBackend).
// Synthetic cameras are configured (name, facing, size, rotation, mirroring) and draw either a picture
// from the content folder ("images/page1", scaled to the camera's size) or a gradient (red across,
// green up, blue stepping with the frame number).
#include <memory>
#include <string>
#include <vector>

#include "platform/render/color32.h"

namespace arbook {

struct WebCamDevice {
    std::string name;
    bool isFrontFacing = false;
};

// One opened camera.
class CameraStream {
public:
    virtual ~CameraStream() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Degrees clockwise the image must turn to be upright.
    virtual int videoRotationAngle() const { return 0; }
    virtual bool videoVerticallyMirrored() const { return false; }
    // The pixels of a frame, rows from the bottom; false when the camera has none.
    virtual bool Frame(long frameIndex, std::vector<Color32>& out) = 0;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual std::vector<WebCamDevice> Devices() = 0;
    // Open a device by name; requested sizes (0: any) are a wish the camera may not meet.
    virtual std::unique_ptr<CameraStream> Open(const std::string& device, int requestedWidth, int requestedHeight,
                                               std::string& error) = 0;
};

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
    std::vector<WebCamDevice> Devices() override;
    std::unique_ptr<CameraStream> Open(const std::string& device, int requestedWidth, int requestedHeight,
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
    static std::vector<WebCamDevice> devices();
    static CameraBackend& Backend();
    // Null restores a fresh synthetic backend.
    static void SetBackend(std::unique_ptr<CameraBackend> backend);
    // The synthetic backend when it is the one in use, else null.
    static SyntheticCameraBackend* Synthetic();
    static void Reset();
};

}  // namespace arbook
