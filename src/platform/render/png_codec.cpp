/*
 * Converts between bottom-up RGBA pixels and in-memory PNG bytes through libpng's simplified API.
 * Both directions pass a negative row stride, so rows are flipped during the transfer and no
 * second buffer is needed. Encode signals failure with an empty vector, while Decode returns false
 * with a reason and leaves width, height and pixels untouched.
 */
#include "platform/render/png_codec.h"

#include <png.h>

#include <cstring>

namespace arbook::png {

std::vector<std::uint8_t> Encode(int width, int height, const std::vector<Color32>& pixels) {
    // The pixel count must match exactly: a 2 x 3 image needs 6 entries, since libpng reads the
    // buffer without knowing its length.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // A negative stride hands libpng the rows bottom-up, so the file gets the top row first.
    const png_int_32 stride = -static_cast<png_int_32>(width * 4);
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the byte count, which then sizes the vector for the
    // second, real write.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), stride, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), stride, nullptr)) return {};
    out.resize(size);
    return out;
}

bool Decode(const std::vector<std::uint8_t>& bytes, int maxSize, int& width, int& height,
            std::vector<Color32>& pixels, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = bytes.empty() ? "no image data" : std::string("not a PNG image (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    // The header alone gives the size, so an oversized image is refused before its pixels are
    // allocated.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSize) ||
        image.height > static_cast<png_uint_32>(maxSize)) {
        error = "image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels is larger than " + std::to_string(maxSize) + " on a side";
        png_image_free(&image);
        return false;
    }
    // Set after the header is read, because that call fills in the file's own format; libpng then
    // converts to RGBA.
    image.format = PNG_FORMAT_RGBA;
    std::vector<Color32> out(static_cast<std::size_t>(image.width) * image.height);
    const png_int_32 stride = -static_cast<png_int_32>(image.width * 4);
    if (!png_image_finish_read(&image, nullptr, out.data(), stride, nullptr)) {
        error = std::string("broken PNG image (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    // png_image_finish_read has already released libpng's state, so success needs no
    // png_image_free.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels = std::move(out);
    return true;
}

}  // namespace arbook::png
