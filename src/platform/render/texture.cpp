/*
 * Keeps a 2D texture's pixels in memory, one row after another from the bottom, and hands them to
 * the rendering backend. Setters, resizing and read-back change only the copy in memory; the
 * content version moves and the backend is told in Apply, so edits need that call afterwards.
 * Loading a PNG makes it itself. The index arithmetic relies on the pixel list holding exactly
 * width times height entries.
 */
#include "platform/render/texture.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/png_codec.h"
#include "platform/render/render_resources.h"
#include "platform/render/render_texture.h"
#include "platform/render/rendering.h"

namespace arbook {

namespace {
// Zero and negative sizes become 1 and 9000 becomes 8192, so a texture made with a size has at
// least one pixel.
int ClampSize(int v) { return std::clamp(v, 1, Texture2D::kMaxSize); }
}  // namespace

Texture::~Texture() { RenderResources::Destroyed(ResourceKind::Texture, InstanceId()); }

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : width_(ClampSize(width)), height_(ClampSize(height)), format_(format), mipChain_(mipChain) {
    pixels_.assign(static_cast<std::size_t>(width_) * height_, Color32{});
}

Ref<Texture2D> Texture2D::New(int width, int height, TextureFormat format, bool mipChain) {
    auto t = std::make_shared<Texture2D>(width, height, format, mipChain);
    return Ref<Texture2D>(t.get());
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    // A default-made texture is 0 x 0, and clamping to 0..-1 would be undefined, so this test must
    // come before the clamps.
    if (pixels_.empty()) return {};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

Color Texture2D::GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = Color32::From(c);
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    out.reserve(pixels_.size());
    for (const auto& p : pixels_) out.push_back(p.ToColor());
    return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& colors) {
    if (colors.size() != pixels_.size()) {
        Log::Error("SetPixels on \"" + name + "\": " + std::to_string(colors.size()) + " colours for " +
                   std::to_string(pixels_.size()) + " pixels");
        return false;
    }
    for (std::size_t i = 0; i < colors.size(); ++i) pixels_[i] = Color32::From(colors[i]);
    return true;
}

bool Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    if (colors.size() != pixels_.size()) {
        Log::Error("SetPixels32 on \"" + name + "\": " + std::to_string(colors.size()) + " colours for " +
                   std::to_string(pixels_.size()) + " pixels");
        return false;
    }
    pixels_ = colors;
    return true;
}

// Format, mip flag and content version stay as they were; the backend is not told of the new size
// until Apply.
void Texture2D::Reinitialize(int width, int height) {
    width_ = ClampSize(width);
    height_ = ClampSize(height);
    pixels_.assign(static_cast<std::size_t>(width_) * height_, Color32{});
}

void Texture2D::Apply() {
    ++applyCount_;
    ContentChanged();
    Rendering::Backend().TextureApplied(*this);
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
    RenderTexture* rt = RenderTexture::active ? RenderTexture::active.get() : nullptr;
    int srcW = 0, srcH = 0;
    if (rt) {
        srcW = rt->width();
        srcH = rt->height();
    } else {
        Rendering::ScreenSize(srcW, srcH);
    }
    // The requested rectangle, clipped to the source and to this texture.
    int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
    int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    // On each axis the start is the largest of three limits and the end the smallest. With sx =
    // -2, w = 10, destX = 0, a source 100 wide and a texture 20 wide, x0 = 0 and x1 = 8. With sx =
    // 0 and destX = -3, x0 = 3 skips the columns that would land left of the texture.
    int x0 = std::max({sx, 0, sx - destX}), y0 = std::max({sy, 0, sy - destY});
    int x1 = std::min({sx + w, srcW, sx + (width_ - destX)}), y1 = std::min({sy + h, srcH, sy + (height_ - destY)});
    if (x0 != sx || y0 != sy || x1 != sx + w || y1 != sy + h)
        Log::Warning("ReadPixels into \"" + name + "\": the rectangle reaches outside the source or the texture");
    // No overlap or an empty request: leave before a zero or negative size reaches the backend.
    if (x1 <= x0 || y1 <= y0) return;
    RectInt area{x0, y0, x1 - x0, y1 - y0};
    // The whole texture from the source's corner (a capture's read-back): read into a buffer kept for it and
    // swapped in, with no copy.
    const bool whole = destX == 0 && destY == 0 && area.x == sx && area.y == sy && area.width == width_ &&
                       area.height == height_;
    std::vector<Color32> local;
    std::vector<Color32>& got = whole ? readBack_ : local;
    // The swap and the row copies below trust the buffer to hold the full area, hence the size
    // check; on failure pixels_ is unchanged.
    if (!Rendering::Backend().ReadPixels(rt, area, got) || got.size() != static_cast<std::size_t>(area.width) * area.height) {
        Log::Error("ReadPixels into \"" + name + "\": the backend has no pixels for the source");
        return;
    }
    if (whole) {
        // The old pixels become the next read-back buffer, so repeated captures of one size can
        // reuse both allocations.
        pixels_.swap(readBack_);
        return;
    }
    for (int y = 0; y < area.height; ++y) {
        int ty = destY + (area.y - sy) + y;
        // Clipping at the start shifts the destination equally: with sx = -2 and area.x = 0 the
        // copy begins two columns after destX.
        auto* row = &pixels_[static_cast<std::size_t>(ty) * width_ + destX + (area.x - sx)];
        std::copy_n(&got[static_cast<std::size_t>(y) * area.width], area.width, row);
    }
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const { return png::Encode(width_, height_, pixels_); }

bool Texture2D::LoadImage(const std::vector<std::uint8_t>& bytes, std::string* error) {
    int w = 0, h = 0;
    std::vector<Color32> px;
    std::string why;
    if (!png::Decode(bytes, kMaxSize, w, h, px, why)) {
        if (error) *error = why;
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(px);
    // Size and pixels must both be in place before the backend is told.
    Apply();
    return true;
}

}  // namespace arbook

namespace arbook {

const char* TextureKindName(TextureKind kind) {
    switch (kind) {
        case TextureKind::None: return "none";
        case TextureKind::Texture2D: return "2D";
        case TextureKind::RenderTexture: return "render texture";
        case TextureKind::External: return "external";
        case TextureKind::Camera: return "camera";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

}  // namespace arbook
