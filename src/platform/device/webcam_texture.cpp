/*
 * Plays camera streams as textures on the engine's frame count. Play opens a stream and enters the
 * texture in a shared list, AdvanceAll moves the listed textures on by one frame, and GetPixels32
 * fetches a picture only when someone asks for it. The list holds bare pointers, so Stop, which
 * the destructor also calls, must take the texture out.
 */
#include "platform/device/webcam_texture.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace arbook {

namespace {
std::vector<WebCamTexture*>& Playing() {
    static std::vector<WebCamTexture*> playing;
    return playing;
}
}  // namespace

WebCamTexture::WebCamTexture(std::string device, int reqW, int reqH)
    : deviceName(std::move(device)), requestedWidth(reqW), requestedHeight(reqH) {}

WebCamTexture::~WebCamTexture() { Stop(); }

Ref<WebCamTexture> WebCamTexture::New(const std::string& device, int reqW, int reqH) {
    auto t = std::make_shared<WebCamTexture>(device, reqW, reqH);
    return Ref<WebCamTexture>(t.get());
}

bool WebCamTexture::Play() {
    if (stream_) return true;
    std::string device = deviceName;
    if (device.empty()) {
        auto list = CameraDevices::devices();
        if (list.empty()) {
            Log::Error("Cannot play a camera texture: there is no camera device");
            return false;
        }
        // The chosen name is not stored in deviceName, so a later Play picks the first device
        // afresh.
        device = list.front().name;
    }
    std::string error;
    stream_ = CameraDevices::Backend().Open(device, requestedWidth, requestedHeight, error);
    if (!stream_) {
        Log::Error("Cannot play a camera texture: " + error);
        return false;
    }
    width_ = stream_->width();
    height_ = stream_->height();
    rotation_ = stream_->videoRotationAngle();
    mirrored_ = stream_->videoVerticallyMirrored();
    // No frame index is negative, so the first read after Play fetches from the new stream.
    cachedFrame_ = -1;
    firstFrame_ = Time::frameCount + 1;  // the first picture arrives with the next frame
    Playing().push_back(this);
    return true;
}

// The size, rotation and frame index keep their last values after a stop.
void WebCamTexture::Stop() {
    if (!stream_) return;
    stream_.reset();
    std::erase(Playing(), this);
}

// Every frame brings a new picture once the first has come.
bool WebCamTexture::didUpdateThisFrame() const { return stream_ && Time::frameCount >= firstFrame_; }

const std::vector<Color32>& WebCamTexture::GetPixels32() {
    if (!stream_) {
        pixels_.clear();
        return pixels_;
    }
    // Repeated reads within a frame share one fetch. A failed fetch is remembered too and reads as
    // empty until the frame index moves.
    if (cachedFrame_ != frame_) {
        if (!stream_->Frame(frame_, pixels_)) pixels_.clear();
        cachedFrame_ = frame_;
    }
    return pixels_;
}

Color WebCamTexture::GetPixel(int x, int y) {
    const auto& px = GetPixels32();
    if (px.empty()) return Color::Clear();
    // Outside positions take the nearest edge pixel: at width 640, x = 700 reads column 639.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return px[static_cast<std::size_t>(y) * width_ + x].ToColor();
}

void WebCamTexture::AdvanceAll() {
    for (WebCamTexture* t : Playing()) ++t->frame_;
}

void WebCamTexture::StopAll() {
    // Works on a copy, because each Stop erases from the list being walked.
    auto playing = Playing();
    for (WebCamTexture* t : playing) t->Stop();
}

}  // namespace arbook
