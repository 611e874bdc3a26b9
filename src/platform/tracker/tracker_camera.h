#pragma once
// The tracker's camera device: started and stopped by the tracking manager, zoomed by the pinch control,
// and the source of the frames the tracker looks at. Frames come from a camera source
// (platform/core/camera_frame.h): still synthetic frames by default (tests, headless runs), or a device of
// the camera backend shared with camera textures (UseDevice), so the tracker, the camera background and
// the device camera API read the same frame.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/camera_frame.h"
#include "platform/tracker/tracker_types.h"

namespace arbook {

using TrackerFrameSource = CameraSource;

// Frames of one fixed picture (a soft grey gradient), so every frame has pixels to draw without a device.
// The picture is made once and handed out again: it never changes, so it is never uploaded twice. No lens took
// it, so it names none: the camera showing it keeps its own field of view (the scripted pages are placed for it).
class SyntheticTrackerFrames : public CameraSource {
public:
    SyntheticTrackerFrames(int width = 160, int height = 120, float maxZoom = 10);
    int width() const override { return width_; }
    int height() const override { return height_; }
    CameraIntrinsics intrinsics() const override { return {}; }
    bool Read(std::uint64_t sequence, CameraFrame& frame) override;
    float MaxZoom() const override { return maxZoom_; }

private:
    int width_;
    int height_;
    float maxZoom_;
    SharedPixels pixels_;
};

class TrackerCamera {
public:
    static TrackerCamera& Instance();

    // Open the frame source; false (with a logged error) when it cannot be opened. Starting twice is harmless.
    bool Start();
    void Stop();
    bool IsRunning() const { return running_; }

    // Zoom, clamped to 0..GetMaxZoom(). Kept across stop and start.
    void SetZoom(float value);
    float GetZoom() const { return zoom_; }
    float GetMaxZoom() const;

    // The next frame while running; false when stopped or the source gave none.
    bool GrabFrame(TrackerFrame& frame);

    // Replace the frame source with one of its own (stops the camera first).
    void SetFrameSource(std::unique_ptr<CameraSource> source);
    // Read a device of the camera backend instead, through the feed camera textures share ("" : the first).
    void UseDevice(const std::string& device);
    CameraSource& FrameSource();

    // Back to a stopped camera on synthetic frames with no zoom.
    void Reset();

private:
    TrackerCamera();
    std::unique_ptr<CameraSource> own_;
    std::string device_;
    bool useDevice_ = false;
    std::shared_ptr<CameraFeed> feed_;
    bool running_ = false;
    float zoom_ = 0;
    std::uint64_t grabs_ = 0;
};

}  // namespace arbook
