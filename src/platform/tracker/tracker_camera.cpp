/*
 * Supplies the tracker with frames from its own source or from a shared device. Start builds a
 * feed over whichever is chosen, GrabFrame asks that feed for the frame of a numbered moment, and
 * Stop drops the feed. Choosing another source stops the camera first, so Start must be called
 * again before frames flow.
 */
#include "platform/tracker/tracker_camera.h"

#include <algorithm>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace arbook {

// Sizes below 1 are raised to 1, which keeps the buffer non-empty and the gradient's divisions by
// width and height valid.
SyntheticTrackerFrames::SyntheticTrackerFrames(int width, int height, float maxZoom)
    : width_(std::max(1, width)), height_(std::max(1, height)), maxZoom_(std::max(0.0f, maxZoom)) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
            // Integer arithmetic keeps the value within 96..159. At width 160 the first column
            // gives 96 and the last 96 + 64 * 159 / 160 = 96 + 63 = 159.
            p[0] = static_cast<std::uint8_t>(96 + 64 * x / width_);
            p[1] = static_cast<std::uint8_t>(96 + 64 * y / height_);
            p[2] = 128;
            p[3] = 255;
        }
    pixels_ = PixelBuffer::Make(width_, height_, PixelFormat::RGBA8, RowOrder::TopDown, std::move(pixels));
}

bool SyntheticTrackerFrames::Read(std::uint64_t, CameraFrame& frame) {
    frame.pixels = pixels_;
    frame.timestamp = Time::time;
    return true;
}

TrackerCamera& TrackerCamera::Instance() {
    static TrackerCamera* camera = new TrackerCamera();  // lives for the process, like the device
    return *camera;
}

TrackerCamera::TrackerCamera() : own_(std::make_unique<SyntheticTrackerFrames>()) {}

CameraSource& TrackerCamera::FrameSource() { return feed_ ? feed_->source() : *own_; }

bool TrackerCamera::Start() {
    if (running_) return true;
    std::string error;
    if (useDevice_) {
        feed_ = Cameras::Open(device_, 0, 0, error);
    } else if (own_->Open(error)) {
        // A private feed: every grab is a new read.
        struct Borrowed : CameraSource {
            explicit Borrowed(CameraSource& s) : s(s) {}
            int width() const override { return s.width(); }
            int height() const override { return s.height(); }
            int rotation() const override { return s.rotation(); }
            bool mirrored() const override { return s.mirrored(); }
            CameraIntrinsics intrinsics() const override { return s.intrinsics(); }
            float MaxZoom() const override { return s.MaxZoom(); }
            void Close() override { s.Close(); }
            bool Read(std::uint64_t n, CameraFrame& out) override { return s.Read(n, out); }
            CameraSource& s;
        };
        // The feed owns the source it is given, so it gets a forwarding wrapper while own_ keeps
        // the real one for the next Start.
        feed_ = std::make_shared<CameraFeed>("", std::make_unique<Borrowed>(*own_));
    }
    // Both failures arrive here with an empty feed: the device gave none, or own_ did not open and
    // feed_ was still empty from before.
    if (!feed_) {
        Log::Error("The tracker camera cannot be started: its frame source did not open" +
                   (error.empty() ? std::string() : " (" + error + ")"));
        return false;
    }
    running_ = true;
    // Private grabs count from 1 again with each new feed, since GrabFrame increments before use.
    grabs_ = 0;
    return true;
}

void TrackerCamera::Stop() {
    if (!running_) return;
    feed_.reset();
    running_ = false;
}

void TrackerCamera::SetZoom(float value) { zoom_ = std::clamp(value, 0.0f, GetMaxZoom()); }

float TrackerCamera::GetMaxZoom() const { return feed_ ? feed_->source().MaxZoom() : own_->MaxZoom(); }

bool TrackerCamera::GrabFrame(TrackerFrame& frame) {
    if (!running_ || !feed_) return false;
    // On a shared device the engine frame names the moment, so every reader of it gets the same frame.
    const std::uint64_t moment = useDevice_ ? static_cast<std::uint64_t>(Time::frameCount) : ++grabs_;
    const CameraFrame* next = feed_->FrameFor(moment);
    // A frame without pixels counts as no frame, and the caller's frame is left untouched.
    if (!next || next->empty()) return false;
    frame = *next;
    return true;
}

void TrackerCamera::SetFrameSource(std::unique_ptr<CameraSource> source) {
    // Must come before own_ is replaced: a running private feed holds a reference to the old
    // source, which would otherwise dangle.
    Stop();
    own_ = source ? std::move(source) : std::make_unique<SyntheticTrackerFrames>();
    useDevice_ = false;
    // The kept zoom may exceed the new source's limit: a zoom of 8 becomes 5 when the new maximum
    // is 5.
    zoom_ = std::clamp(zoom_, 0.0f, GetMaxZoom());
}

// Only records the choice. The device is opened by Start, so a wrong name shows up there.
void TrackerCamera::UseDevice(const std::string& device) {
    Stop();
    device_ = device;
    useDevice_ = true;
}

void TrackerCamera::Reset() {
    Stop();
    own_ = std::make_unique<SyntheticTrackerFrames>();
    useDevice_ = false;
    device_.clear();
    zoom_ = 0;
    grabs_ = 0;
}

}  // namespace arbook
