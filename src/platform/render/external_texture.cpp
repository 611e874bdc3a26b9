/*
 * Compares pictures by buffer, not by pixel contents, so refilling the held buffer in place and
 * setting it again reports no change.
 */
#include "platform/render/external_texture.h"

namespace arbook {

Ref<ExternalTexture> ExternalTexture::New(const std::string& name) {
    auto t = std::make_shared<ExternalTexture>();
    t->name = name;
    return Ref<ExternalTexture>(t.get());
}

bool ExternalTexture::SetPixels(SharedPixels pixels) {
    if (pixels == pixels_) return false;
    pixels_ = std::move(pixels);
    ContentChanged();
    return true;
}

}  // namespace arbook
