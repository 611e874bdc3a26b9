#pragma once
// PNG files to and from 8-bit RGBA pixels (libpng). Pixel rows here go from the bottom up;
// the file stores the top row first.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/color32.h"

namespace arbook::png {

// Empty on failure (only for sizes of 0).
std::vector<std::uint8_t> Encode(int width, int height, const std::vector<Color32>& pixels);
// False with the reason on bytes that are not a PNG, or an image larger than maxSize on a side.
bool Decode(const std::vector<std::uint8_t>& bytes, int maxSize, int& width, int& height,
            std::vector<Color32>& pixels, std::string& error);

}  // namespace arbook::png
