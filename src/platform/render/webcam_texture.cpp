/*
 * Plays a camera feed as a texture and fetches its picture lazily. Play opens the feed and enters
 * the texture in the Playing list; AdvanceAll raises frame_ for those listed, and the next reader
 * makes CurrentFrame ask the feed, once per frame_ value. GetPixels32, GetPixel and Refresh go
 * through CurrentFrame. Stop leaves the list again, and the destructor calls it, so the list's
 * plain pointers do not outlive their textures.
 */
#include "platform/render/webcam_texture.h"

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
    if (feed_) return true;
    std::string error;
    feed_ = Cameras::Open(deviceName, requestedWidth, requestedHeight, error);
    if (!feed_) {
        Log::Error("Cannot play a camera texture: " + error);
        return false;
    }
    CameraSource& s = feed_->source();
    width_ = s.width();
    height_ = s.height();
    rotation_ = s.rotation();
    mirrored_ = s.mirrored();
    // Stop does not reset frame_, so it could still equal currentOf_ from an earlier run; -1 makes
    // the next reader ask the new feed.
    currentOf_ = -1;
    firstFrame_ = Time::frameCount + 1;  // the first picture arrives with the next frame
    Playing().push_back(this);
    return true;
}

void WebCamTexture::Stop() {
    if (!feed_) return;
    feed_.reset();
    current_ = {};
    converted_.reset();
    std::erase(Playing(), this);
}

// Every frame brings a new picture once the first has come.
bool WebCamTexture::didUpdateThisFrame() const { return feed_ && Time::frameCount >= firstFrame_; }

const CameraFrame& WebCamTexture::CurrentFrame() {
    if (!feed_) {
        current_ = {};
        return current_;
    }
    if (currentOf_ != frame_) {
        // The feed is asked once per engine frame; every reader of the frame shares what it gives.
        const CameraFrame* f = feed_->FrameFor(static_cast<std::uint64_t>(Time::frameCount));
        current_ = f ? *f : CameraFrame{};
        currentOf_ = frame_;
    }
    return current_;
}

const std::vector<Color32>& WebCamTexture::GetPixels32() {
    const CameraFrame& f = CurrentFrame();
    if (f.empty()) {
        colours_.clear();
        converted_.reset();
        return colours_;
    }
    // Buffers are compared, not contents: the same buffer means colours_ is still right, so
    // repeated calls convert once.
    if (converted_ != f.pixels) {
        const PixelBuffer& px = *f.pixels;
        colours_.resize(static_cast<std::size_t>(px.width()) * px.height());
        for (int y = 0; y < px.height(); ++y)
            for (int x = 0; x < px.width(); ++x) {
                auto c = px.RgbaAt(x, y);
                colours_[static_cast<std::size_t>(y) * px.width() + x] = {c[0], c[1], c[2], c[3]};
            }
        converted_ = f.pixels;
    }
    return colours_;
}

Color WebCamTexture::GetPixel(int x, int y) {
    const CameraFrame& f = CurrentFrame();
    if (f.empty()) return Color::Clear();
    // Reads the one pixel from the frame, without converting the whole picture.
    auto c = f.pixels->RgbaAt(x, y);
    return Color32{c[0], c[1], c[2], c[3]}.ToColor();
}

void WebCamTexture::Refresh() {
    const CameraFrame& f = CurrentFrame();
    // Several calls for the same buffer move the version once.
    if (f.pixels == refreshed_) return;
    refreshed_ = f.pixels;
    ContentChanged();
}

void WebCamTexture::AdvanceAll() {
    for (WebCamTexture* t : Playing()) ++t->frame_;
}

void WebCamTexture::StopAll() {
    // A copy, because Stop erases from the list while this loop runs.
    auto playing = Playing();
    for (WebCamTexture* t : playing) t->Stop();
}

}  // namespace arbook
