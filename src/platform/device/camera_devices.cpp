/*
 * Supplies synthetic cameras to code that reads camera frames. The backend finds a configured
 * camera by name, checks its size, loads its picture if it has one, and returns a source that
 * draws RGBA frames from that picture or from a gradient driven by the sequence number.
 * CameraDevices installs the backend in Cameras and recognises it there by its type.
 */
#include "platform/device/camera_devices.h"

#include <algorithm>

#include "platform/core/asset.h"
#include "platform/render/texture.h"

namespace arbook {

namespace {

class SyntheticSource : public CameraSource {
public:
    SyntheticSource(const SyntheticCamera& cam, Ref<Texture2D> picture) : cam_(cam), picture_(std::move(picture)) {}
    int width() const override { return cam_.width; }
    int height() const override { return cam_.height; }
    int rotation() const override { return cam_.rotation; }
    bool mirrored() const override { return cam_.mirrored; }
    bool Read(std::uint64_t sequence, CameraFrame& out) override {
        // A picture does not change: it is drawn once and handed out again.
        if (picture_ && still_) {
            out.pixels = still_;
        } else {
            out.pixels = Draw(sequence);
            // Gradient frames are not kept, because their blue value depends on the sequence
            // number.
            if (picture_) still_ = out.pixels;
        }
        out.rotation = cam_.rotation;
        out.mirrored = cam_.mirrored;
        return true;
    }

private:
    SharedPixels Draw(std::uint64_t sequence) const {
        const int w = cam_.width, h = cam_.height;
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        // Sequence numbers count from 1: frame 1 has blue 0, frame 2 has 4, frame 64 has 252, and
        // frame 65 starts again at 0.
        const auto blue = static_cast<std::uint8_t>(((sequence - 1) * 4) % 256);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows from the top in memory; the picture's rows count from the bottom.
                std::uint8_t* p = px.data() + (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
                Color32 c;
                if (picture_) {
                    // Nearest-pixel scaling that rounds down, so the index stays inside the
                    // picture: x = 639 of 640 on a picture 320 wide reads column 319.
                    c = picture_->GetPixel32(x * picture_->width() / w, y * picture_->height() / h);
                } else {
                    // Dividing by the side less one makes the last pixel reach 255. A side of one
                    // pixel uses 0, as the divisor would be zero.
                    c = {static_cast<std::uint8_t>(w > 1 ? x * 255 / (w - 1) : 0),
                         static_cast<std::uint8_t>(h > 1 ? y * 255 / (h - 1) : 0), blue, 255};
                }
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        return PixelBuffer::Make(w, h, PixelFormat::RGBA8, RowOrder::TopDown, std::move(px));
    }

    // A copy, so a source that is already open keeps its settings when SetCameras replaces the
    // list.
    SyntheticCamera cam_;
    Ref<Texture2D> picture_;
    SharedPixels still_;
};

}  // namespace

SyntheticCameraBackend::SyntheticCameraBackend() : cameras_(DefaultCameras()) {}

std::vector<SyntheticCamera> SyntheticCameraBackend::DefaultCameras() {
    SyntheticCamera back, front;
    back.name = "Back Camera";
    front.name = "Front Camera";
    front.front = true;
    return {back, front};
}

std::vector<CameraDeviceInfo> SyntheticCameraBackend::Devices() {
    std::vector<CameraDeviceInfo> out;
    for (const auto& c : cameras_) out.push_back({c.name, c.front});
    return out;
}

// The requested size is ignored; frames come in the camera's configured size. If two cameras share
// a name, the first one is opened.
std::unique_ptr<CameraSource> SyntheticCameraBackend::Open(const std::string& device, int, int, std::string& error) {
    auto it = std::find_if(cameras_.begin(), cameras_.end(), [&](const SyntheticCamera& c) { return c.name == device; });
    if (it == cameras_.end()) {
        error = "no camera device \"" + device + "\"";
        return nullptr;
    }
    // Draw sizes its buffer and scales its coordinates by these numbers, so bad sizes have to be
    // stopped before a source exists.
    if (it->width < 1 || it->height < 1 || it->width > Texture2D::kMaxSize || it->height > Texture2D::kMaxSize) {
        error = "camera \"" + device + "\" has no usable size";
        return nullptr;
    }
    Ref<Texture2D> picture;
    if (!it->image.empty()) {
        std::string why;
        // A picture that cannot be loaded fails the open instead of falling back to the gradient.
        picture = AssetDatabase::Load<Texture2D>(it->image, &why);
        if (!picture) {
            error = "camera \"" + device + "\": " + why;
            return nullptr;
        }
    }
    return std::make_unique<SyntheticSource>(*it, picture);
}

void CameraDevices::SetBackend(std::unique_ptr<CameraBackend> backend) {
    Cameras::SetBackend(backend ? std::move(backend) : std::make_unique<SyntheticCameraBackend>());
}

SyntheticCameraBackend* CameraDevices::Synthetic() { return dynamic_cast<SyntheticCameraBackend*>(&Cameras::Backend()); }

// Null makes SetBackend build a new synthetic backend, so cameras configured earlier are replaced
// by the default pair.
void CameraDevices::Reset() { SetBackend(nullptr); }

}  // namespace arbook
