#pragma once
// A texture that cameras render into. Its colour storage is created on first use (or Create())
// and dropped by Release(); it is created again when used again.
// RenderTexture::active is where Texture2D::ReadPixels reads from (none: the screen).
#include <vector>

#include "platform/render/color32.h"
#include "platform/render/texture.h"

namespace arbook {

enum class RenderTextureFormat { Default, ARGB32 };

class RenderTexture : public Texture {
public:
    RenderTexture() = default;
    ~RenderTexture() override;
    // depth: bits of the depth buffer (0, 16, 24 or 32); other values are rounded to one of those.
    RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::Default);
    static Ref<RenderTexture> New(int width, int height, int depth,
                                  RenderTextureFormat format = RenderTextureFormat::Default);

    int width() const override { return width_; }
    int height() const override { return height_; }
    TextureKind kind() const override { return TextureKind::RenderTexture; }
    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }
    // Size changes only while not created (as on a device); false otherwise.
    bool SetSize(int width, int height);

    bool Create();
    bool IsCreated() const { return created_; }
    void Release();

    // Colour storage kept in memory (the recording backend draws into it; read-back reads from it).
    // Creates the texture when needed.
    std::vector<Color32>& colorBuffer();

    static inline Ref<RenderTexture> active;

private:
    int width_ = 0;
    int height_ = 0;
    int depth_ = 0;
    RenderTextureFormat format_ = RenderTextureFormat::Default;
    bool created_ = false;
    std::vector<Color32> pixels_;
};

}  // namespace arbook
