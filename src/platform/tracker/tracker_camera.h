#pragma once
// The tracker's camera device: started and stopped by the tracking manager, zoomed by the pinch control,
// and the source of the frames the tracker looks at. Frames come from a frame source: synthetic frames
// by default (tests, headless runs); a webcam or a video file behind the same interface.
#include <cstdint>
#include <memory>

#include "platform/tracker/tracker_types.h"

namespace arbook {

class TrackerFrameSource {
public:
    virtual ~TrackerFrameSource() = default;
    // False when the source cannot deliver frames (no such device, unreadable file).
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // The next frame; false when none is available this time.
    virtual bool Read(TrackerFrame& frame) = 0;
    // Largest zoom value the device accepts (0: no zoom).
    virtual float MaxZoom() const = 0;
};

// Frames of one fixed picture (a soft grey gradient), so every frame has pixels to draw without a device.
class SyntheticTrackerFrames : public TrackerFrameSource {
public:
    SyntheticTrackerFrames(int width = 160, int height = 120, float maxZoom = 10);
    bool Open() override { return true; }
    void Close() override {}
    bool Read(TrackerFrame& frame) override;
    float MaxZoom() const override { return maxZoom_; }

private:
    int width_;
    int height_;
    float maxZoom_;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels_;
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

    // Replace the frame source (stops the camera first).
    void SetFrameSource(std::unique_ptr<TrackerFrameSource> source);
    TrackerFrameSource& FrameSource() { return *source_; }

    // Back to a stopped camera on synthetic frames with no zoom.
    void Reset();

private:
    TrackerCamera();
    std::unique_ptr<TrackerFrameSource> source_;
    bool running_ = false;
    float zoom_ = 0;
    std::uint64_t frames_ = 0;
};

}  // namespace arbook
