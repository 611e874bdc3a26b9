#pragma once
// The engine's one image type: an immutable block of pixels with its size, format and row order.
// Camera frames, video frames, camera textures and the camera background share one buffer through
// SharedPixels instead of copying it; a new picture is a new buffer, so "the same pointer" means
// "the same picture" and a consumer uploads only when the pointer changes.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace arbook {

enum class PixelFormat { RGBA8, RGB8, Gray8 };
// Which row comes first in memory. Camera and video frames are top-down; engine textures bottom-up.
enum class RowOrder { TopDown, BottomUp };

class PixelBuffer;
using SharedPixels = std::shared_ptr<const PixelBuffer>;

class PixelBuffer {
public:
    static int BytesPerPixel(PixelFormat format);

    // A buffer of these bytes; null when the byte count does not match the size and format, or a side
    // is below 1.
    static SharedPixels Make(int width, int height, PixelFormat format, RowOrder order, std::vector<std::uint8_t> bytes);
    // A buffer of zero bytes of that size (null for a side below 1).
    static SharedPixels Zeros(int width, int height, PixelFormat format = PixelFormat::RGBA8,
                              RowOrder order = RowOrder::TopDown);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    RowOrder rowOrder() const { return order_; }
    std::size_t stride() const { return static_cast<std::size_t>(width_) * BytesPerPixel(format_); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }

    // The pixel at column x and row y counted from the bottom, as RGBA (grey and RGB widened, alpha 255).
    // Coordinates are clamped to the image.
    std::array<std::uint8_t, 4> RgbaAt(int x, int yFromBottom) const;

    PixelBuffer(int width, int height, PixelFormat format, RowOrder order, std::vector<std::uint8_t> bytes);

private:
    int width_;
    int height_;
    PixelFormat format_;
    RowOrder order_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace arbook
