#pragma once
// An 8-bit RGBA colour, the storage of texture pixels.
#include <cstdint>

#include "platform/core/math.h"

namespace arbook {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;

    // Channels clamped to 0..1 and rounded to the nearest step.
    static Color32 From(const Color& c);
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

}  // namespace arbook
