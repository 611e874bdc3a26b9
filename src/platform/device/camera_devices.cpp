#include "platform/device/camera_devices.h"

#include <algorithm>

#include "platform/core/asset.h"
#include "platform/render/texture.h"

namespace arbook {

namespace {

class SyntheticStream : public CameraStream {
public:
    SyntheticStream(const SyntheticCamera& cam, Ref<Texture2D> picture) : cam_(cam), picture_(std::move(picture)) {}
    int width() const override { return cam_.width; }
    int height() const override { return cam_.height; }
    int videoRotationAngle() const override { return cam_.rotation; }
    bool videoVerticallyMirrored() const override { return cam_.mirrored; }
    bool Frame(long frameIndex, std::vector<Color32>& out) override {
        const int w = cam_.width, h = cam_.height;
        out.resize(static_cast<std::size_t>(w) * h);
        const auto blue = static_cast<std::uint8_t>((frameIndex * 4) % 256);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color32& p = out[static_cast<std::size_t>(y) * w + x];
                if (picture_) {
                    p = picture_->GetPixel32(x * picture_->width() / w, y * picture_->height() / h);
                } else {
                    p = {static_cast<std::uint8_t>(w > 1 ? x * 255 / (w - 1) : 0),
                         static_cast<std::uint8_t>(h > 1 ? y * 255 / (h - 1) : 0), blue, 255};
                }
            }
        return true;
    }

private:
    SyntheticCamera cam_;
    Ref<Texture2D> picture_;
};

std::unique_ptr<CameraBackend>& Current() {
    static std::unique_ptr<CameraBackend> backend = std::make_unique<SyntheticCameraBackend>();
    return backend;
}

}  // namespace

SyntheticCameraBackend::SyntheticCameraBackend() : cameras_(DefaultCameras()) {}

std::vector<SyntheticCamera> SyntheticCameraBackend::DefaultCameras() {
    SyntheticCamera back, front;
    back.name = "Back Camera";
    front.name = "Front Camera";
    front.front = true;
    return {back, front};
}

std::vector<WebCamDevice> SyntheticCameraBackend::Devices() {
    std::vector<WebCamDevice> out;
    for (const auto& c : cameras_) out.push_back({c.name, c.front});
    return out;
}

std::unique_ptr<CameraStream> SyntheticCameraBackend::Open(const std::string& device, int, int, std::string& error) {
    auto it = std::find_if(cameras_.begin(), cameras_.end(), [&](const SyntheticCamera& c) { return c.name == device; });
    if (it == cameras_.end()) {
        error = "no camera device \"" + device + "\"";
        return nullptr;
    }
    if (it->width < 1 || it->height < 1 || it->width > Texture2D::kMaxSize || it->height > Texture2D::kMaxSize) {
        error = "camera \"" + device + "\" has no usable size";
        return nullptr;
    }
    Ref<Texture2D> picture;
    if (!it->image.empty()) {
        std::string why;
        picture = AssetDatabase::Load<Texture2D>(it->image, &why);
        if (!picture) {
            error = "camera \"" + device + "\": " + why;
            return nullptr;
        }
    }
    return std::make_unique<SyntheticStream>(*it, picture);
}

std::vector<WebCamDevice> CameraDevices::devices() { return Current()->Devices(); }

CameraBackend& CameraDevices::Backend() { return *Current(); }

void CameraDevices::SetBackend(std::unique_ptr<CameraBackend> backend) {
    Current() = backend ? std::move(backend) : std::make_unique<SyntheticCameraBackend>();
}

SyntheticCameraBackend* CameraDevices::Synthetic() { return dynamic_cast<SyntheticCameraBackend*>(Current().get()); }

void CameraDevices::Reset() { SetBackend(nullptr); }

}  // namespace arbook
