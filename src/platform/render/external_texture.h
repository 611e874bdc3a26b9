#pragma once
// A texture whose pixels come from outside the engine: a camera frame or a decoded video frame.
// It holds the producer's shared pixel buffer (no copy); SetPixels with the buffer it already holds
// changes nothing, so a backend uploads only when the picture really changed.
#include "platform/core/pixel_buffer.h"
#include "platform/render/texture.h"

namespace arbook {

class ExternalTexture : public Texture {
public:
    static Ref<ExternalTexture> New(const std::string& name = "");

    int width() const override { return pixels_ ? pixels_->width() : 0; }
    int height() const override { return pixels_ ? pixels_->height() : 0; }
    TextureKind kind() const override { return TextureKind::External; }
    const SharedPixels& pixels() const { return pixels_; }
    // Show this picture; true when it differs from the one shown (the backend is then told once).
    bool SetPixels(SharedPixels pixels);

private:
    SharedPixels pixels_;
};

}  // namespace arbook
