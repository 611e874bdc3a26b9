/*
 * Converts float colours to bytes channel by channel; 0.5 gives 127.5, which rounds away from zero
 * to 128.
 */
#include "platform/render/color32.h"

#include <cmath>

namespace arbook {

namespace {
std::uint8_t Channel(float v) {
    if (!(v > 0)) return 0;  // NaN too
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}
}  // namespace

Color32 Color32::From(const Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

}  // namespace arbook
