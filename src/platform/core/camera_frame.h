#pragma once
// The one camera image pipeline. A camera source yields frames: a shared, immutable pixel buffer with
// its index, timestamp and the camera's intrinsics. A device is opened once as a CameraFeed and shared:
// the camera texture, the camera background and the tracker all read the same frame of it.
//
//   std::string error;
//   auto feed = Cameras::Open("Back Camera", 640, 480, error);
//   if (const CameraFrame* f = feed->FrameFor(Time::frameCount)) use(f->pixels);
//
// The camera backend (the device list and how a device opens) is chosen once at start-up with the
// other backends; the device folder's synthetic cameras are the headless one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/pixel_buffer.h"

namespace arbook {

// Pinhole intrinsics in pixels of the frame: focal lengths and principal point (from the top-left).
struct CameraIntrinsics {
    float fx = 0, fy = 0;
    float cx = 0, cy = 0;
    bool known() const { return fx > 0 && fy > 0; }
    // A centred pinhole camera with that vertical field of view (degrees) and square pixels.
    static CameraIntrinsics FromFieldOfView(int width, int height, float verticalDegrees);
    bool operator==(const CameraIntrinsics&) const = default;
};

struct CameraFrame {
    SharedPixels pixels;      // never changed once made; the same pointer means the same picture
    std::uint64_t index = 0;  // frames delivered since the source opened (the first is 1)
    double timestamp = 0;     // seconds on the source's clock
    CameraIntrinsics intrinsics;
    int rotation = 0;         // degrees clockwise the image must turn to be upright
    bool mirrored = false;    // vertically mirrored

    int width() const { return pixels ? pixels->width() : 0; }
    int height() const { return pixels ? pixels->height() : 0; }
    bool empty() const { return !pixels; }
};

struct CameraDeviceInfo {
    std::string name;
    bool isFrontFacing = false;
};

// One opened camera (a device, a video file, a synthetic picture).
class CameraSource {
public:
    virtual ~CameraSource() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int rotation() const { return 0; }
    virtual bool mirrored() const { return false; }
    // Default: a 60 degree vertical field of view over the source's size.
    virtual CameraIntrinsics intrinsics() const;
    // Largest zoom value the device accepts (0: no zoom).
    virtual float MaxZoom() const { return 0; }
    // Start delivering; false with the reason when it cannot.
    virtual bool Open(std::string& /*error*/) { return true; }
    virtual void Close() {}
    // The picture for read number `sequence` (1, 2, ... since opening): a device gives its newest picture,
    // a synthetic source draws the numbered one. Returning the previous pixel buffer again means the picture
    // did not change (nothing is uploaded). False when there is none this time.
    virtual bool Read(std::uint64_t sequence, CameraFrame& out) = 0;
};

// The device list and how a device is opened.
class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual std::vector<CameraDeviceInfo> Devices() = 0;
    // Requested sizes (0: any) are a wish the camera may not meet. Null with the reason on failure.
    virtual std::unique_ptr<CameraSource> Open(const std::string& device, int requestedWidth, int requestedHeight,
                                               std::string& error) = 0;
};

// An opened source shared by its readers. It is read at most once per sequence number (the engine's frame
// count), and every reader asking for that number gets the same frame.
class CameraFeed {
public:
    CameraFeed(std::string device, std::unique_ptr<CameraSource> source);
    ~CameraFeed();
    const std::string& device() const { return device_; }
    CameraSource& source() { return *source_; }
    // The frame for `sequence`; null when the source has none. Asking again for the same number reads nothing.
    const CameraFrame* FrameFor(std::uint64_t sequence);
    // The last frame read (empty before any).
    const CameraFrame& last() const { return last_; }
    // Frames delivered so far.
    std::uint64_t delivered() const { return delivered_; }

private:
    std::string device_;
    std::unique_ptr<CameraSource> source_;
    CameraFrame last_;
    std::uint64_t asked_ = 0;
    bool askedAny_ = false;
    bool lastOk_ = false;
    std::uint64_t delivered_ = 0;
};

class Cameras {
public:
    // The camera backend in use (one with no devices until one is set).
    static CameraBackend& Backend();
    // Null: a backend with no devices. Feeds open on the old backend stay with their readers.
    static void SetBackend(std::unique_ptr<CameraBackend> backend);
    static std::vector<CameraDeviceInfo> devices();
    // Open a device ("" is the first), or share its feed when it is open already. Null with the reason.
    static std::shared_ptr<CameraFeed> Open(const std::string& device, int requestedWidth, int requestedHeight,
                                            std::string& error);
};

}  // namespace arbook
