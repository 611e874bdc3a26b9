/*
 * Runs the life of a render texture's colour storage and keeps the resource table and the backend
 * informed of it. Create allocates the pixels, enters the texture in the table and then tells the
 * backend; colorBuffer does the same on demand. Release drops the pixels but leaves the table
 * entry, so the destructor can still report the end.
 */
#include "platform/render/render_texture.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/render_resources.h"
#include "platform/render/rendering.h"

namespace arbook {

namespace {
// Rounds up to the next supported depth: 20 gives 24, and anything above 24 gives 32. Zero and
// negative values mean no depth buffer.
int DepthBits(int d) {
    if (d <= 0) return 0;
    if (d <= 16) return 16;
    if (d <= 24) return 24;
    return 32;
}
int ClampSize(int v) { return std::clamp(v, 1, Texture2D::kMaxSize); }
}  // namespace

RenderTexture::~RenderTexture() { RenderResources::Destroyed(ResourceKind::RenderTexture, InstanceId()); }

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : width_(ClampSize(width)), height_(ClampSize(height)), depth_(DepthBits(depth)), format_(format) {}

Ref<RenderTexture> RenderTexture::New(int width, int height, int depth, RenderTextureFormat format) {
    auto t = std::make_shared<RenderTexture>(width, height, depth, format);
    return Ref<RenderTexture>(t.get());
}

bool RenderTexture::SetSize(int width, int height) {
    if (created_) {
        Log::Error("Cannot resize render texture \"" + name + "\" while it is created; release it first");
        return false;
    }
    width_ = ClampSize(width);
    height_ = ClampSize(height);
    return true;
}

bool RenderTexture::Create() {
    if (created_) return true;
    // The cast makes the product a size_t, so it is not computed in int. Every pixel starts as a
    // default Color32.
    pixels_.assign(static_cast<std::size_t>(width_) * height_, Color32{});
    created_ = true;
    RenderResources::Announced(ResourceKind::RenderTexture, *this);
    Rendering::Backend().RenderTextureCreated(*this);
    return true;
}

void RenderTexture::Release() {
    if (!created_) return;
    created_ = false;
    pixels_.clear();
    // clear() alone would keep the capacity, and with it the memory.
    pixels_.shrink_to_fit();
    Rendering::Backend().RenderTextureReleased(*this);
}

std::vector<Color32>& RenderTexture::colorBuffer() {
    if (!created_) Create();
    return pixels_;
}

}  // namespace arbook
