/*
 * Builds immutable pixel blocks and reads single pixels from them. Make and Zeros check the sides
 * and hand out shared pointers to const, so holders can share one block without changing it, while
 * RgbaAt hides the pixel format and the row order.
 */
#include "platform/core/pixel_buffer.h"

#include <algorithm>

namespace arbook {

int PixelBuffer::BytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8: return 4;
        case PixelFormat::RGB8: return 3;
        case PixelFormat::Gray8: return 1;
    }
    return 4;
}

// Checks nothing itself: the byte count must already match the size and format, because RgbaAt
// indexes by them.
PixelBuffer::PixelBuffer(int width, int height, PixelFormat format, RowOrder order, std::vector<std::uint8_t> bytes)
    : width_(width), height_(height), format_(format), order_(order), bytes_(std::move(bytes)) {}

SharedPixels PixelBuffer::Make(int width, int height, PixelFormat format, RowOrder order,
                               std::vector<std::uint8_t> bytes) {
    if (width < 1 || height < 1) return nullptr;
    // The cast comes first so that the whole product is computed in size_t and not in int.
    if (bytes.size() != static_cast<std::size_t>(width) * height * BytesPerPixel(format)) return nullptr;
    return std::make_shared<const PixelBuffer>(width, height, format, order, std::move(bytes));
}

SharedPixels PixelBuffer::Zeros(int width, int height, PixelFormat format, RowOrder order) {
    if (width < 1 || height < 1) return nullptr;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * BytesPerPixel(format), 0);
    return std::make_shared<const PixelBuffer>(width, height, format, order, std::move(bytes));
}

std::array<std::uint8_t, 4> PixelBuffer::RgbaAt(int x, int yFromBottom) const {
    x = std::clamp(x, 0, width_ - 1);
    int y = std::clamp(yFromBottom, 0, height_ - 1);
    // Memory row 0 is the top row here: with height 4, yFromBottom 0 reads row 3 and yFromBottom 3
    // reads row 0.
    if (order_ == RowOrder::TopDown) y = height_ - 1 - y;
    const std::uint8_t* p = bytes_.data() + static_cast<std::size_t>(y) * stride() +
                            static_cast<std::size_t>(x) * BytesPerPixel(format_);
    switch (format_) {
        case PixelFormat::RGBA8: return {p[0], p[1], p[2], p[3]};
        case PixelFormat::RGB8: return {p[0], p[1], p[2], 255};
        case PixelFormat::Gray8: return {p[0], p[0], p[0], 255};
    }
    return {0, 0, 0, 0};
}

}  // namespace arbook
