#pragma once
// Textures. Texture is the common base (2D textures, render textures, camera textures);
// Texture2D holds 8-bit RGBA pixels in memory.
// Pixel (0, 0) is the bottom-left corner; rows go upwards. PNG files store the top row first,
// so encoding and decoding flip the rows.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/render/color32.h"
#include "platform/render/rect.h"

namespace arbook {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };
// Every 2D texture is stored as 8-bit RGBA; the format a caller asks for is kept for information.
enum class TextureFormat { RGBA32, ARGB32, RGB24, Alpha8 };
// What a texture is, for a rendering backend: where its pixels come from and how they are stored.
enum class TextureKind : std::uint8_t {
    None,           // no texture (or one that died): the backend's white
    Texture2D,      // Color32 pixels in memory, rows from the bottom, handed over by Apply
    RenderTexture,  // a camera's target: the backend's own colour storage of that id
    External,       // a decoded video or camera picture: a shared pixel buffer, another buffer per picture
    Camera,         // a live camera's current frame: a shared pixel buffer, as External
};
const char* TextureKindName(TextureKind kind);

class Texture : public Asset {
public:
    ~Texture() override;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual TextureKind kind() const { return TextureKind::None; }
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    // Changes of what a backend uploads (Apply, a new camera or video picture); the render step compares
    // it with what it sent last, so several changes in one frame are uploaded once.
    unsigned contentVersion() const { return contentVersion_; }
    // Bring the contents up to date before a draw reads them (a camera texture takes this frame's picture).
    virtual void Refresh() {}

protected:
    void ContentChanged() { ++contentVersion_; }

private:
    unsigned contentVersion_ = 0;
};

class Texture2D : public Texture {
public:
    // Largest width or height accepted (decoded images included): keeps a bad file from taking all memory.
    static constexpr int kMaxSize = 8192;

    Texture2D() = default;
    // A texture of clear (0, 0, 0, 0) pixels. Sizes are clamped to 1..kMaxSize.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
    static Ref<Texture2D> New(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                              bool mipChain = false);

    int width() const override { return width_; }
    int height() const override { return height_; }
    TextureKind kind() const override { return TextureKind::Texture2D; }
    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }

    // Pixel access. Coordinates outside the texture are clamped for reads and ignored for writes.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    Color32 GetPixel32(int x, int y) const;
    // All pixels, row by row from the bottom.
    std::vector<Color> GetPixels() const;
    std::vector<Color32> GetPixels32() const { return pixels_; }
    const std::vector<Color32>& pixels() const { return pixels_; }
    // Replace all pixels; a list of the wrong length is refused with an error (false).
    bool SetPixels(const std::vector<Color>& colors);
    bool SetPixels32(const std::vector<Color32>& colors);
    // Change the size; the pixels become clear.
    void Reinitialize(int width, int height);

    // Hand the pixels to the rendering backend (what a shader sees changes only now).
    void Apply();
    // Number of Apply calls so far.
    int applyCount() const { return applyCount_; }

    // Copy a rectangle of the active render texture (or the screen when none is active) into this texture
    // at (destX, destY). Parts outside either side are clipped (with a warning).
    void ReadPixels(const Rect& source, int destX, int destY);

    // The pixels as a PNG file (8-bit RGBA).
    std::vector<std::uint8_t> EncodeToPNG() const;
    // Replace size and pixels with a decoded PNG. False (texture unchanged, reason in *error) when
    // the bytes are not a PNG this texture can hold.
    bool LoadImage(const std::vector<std::uint8_t>& png, std::string* error = nullptr);

private:
    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = false;
    int applyCount_ = 0;
    std::vector<Color32> pixels_;
    std::vector<Color32> readBack_;  // ReadPixels of the whole texture reads here, then swaps it in
};

}  // namespace arbook
