#include "platform/tracker/tracker_camera.h"

#include <algorithm>
#include <vector>

#include "platform/core/log.h"

namespace arbook {

SyntheticTrackerFrames::SyntheticTrackerFrames(int width, int height, float maxZoom)
    : width_(std::max(1, width)), height_(std::max(1, height)), maxZoom_(std::max(0.0f, maxZoom)) {
    // One picture made once and shared by every frame: frames cost no allocation.
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            std::uint8_t* p = pixels->data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
            p[0] = static_cast<std::uint8_t>(96 + 64 * x / width_);
            p[1] = static_cast<std::uint8_t>(96 + 64 * y / height_);
            p[2] = 128;
            p[3] = 255;
        }
    pixels_ = std::move(pixels);
}

bool SyntheticTrackerFrames::Read(TrackerFrame& frame) {
    frame.width = width_;
    frame.height = height_;
    frame.rgba = pixels_;
    return true;
}

TrackerCamera& TrackerCamera::Instance() {
    static TrackerCamera* camera = new TrackerCamera();  // lives for the process, like the device
    return *camera;
}

TrackerCamera::TrackerCamera() : source_(std::make_unique<SyntheticTrackerFrames>()) {}

bool TrackerCamera::Start() {
    if (running_) return true;
    if (!source_->Open()) {
        Log::Error("The tracker camera cannot be started: its frame source did not open");
        return false;
    }
    running_ = true;
    frames_ = 0;
    return true;
}

void TrackerCamera::Stop() {
    if (!running_) return;
    source_->Close();
    running_ = false;
}

void TrackerCamera::SetZoom(float value) { zoom_ = std::clamp(value, 0.0f, GetMaxZoom()); }

float TrackerCamera::GetMaxZoom() const { return source_->MaxZoom(); }

bool TrackerCamera::GrabFrame(TrackerFrame& frame) {
    if (!running_) return false;
    TrackerFrame next;
    if (!source_->Read(next) || next.empty()) return false;
    next.index = ++frames_;
    frame = std::move(next);
    return true;
}

void TrackerCamera::SetFrameSource(std::unique_ptr<TrackerFrameSource> source) {
    Stop();
    source_ = source ? std::move(source) : std::make_unique<SyntheticTrackerFrames>();
    zoom_ = std::clamp(zoom_, 0.0f, GetMaxZoom());
}

void TrackerCamera::Reset() {
    Stop();
    source_ = std::make_unique<SyntheticTrackerFrames>();
    zoom_ = 0;
    frames_ = 0;
}

}  // namespace arbook
