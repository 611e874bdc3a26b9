#pragma once
// An axis-aligned box (centre and half sizes).
#include "platform/core/math.h"

namespace arbook {

struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0};
    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    // Corner i of 0..7: bit 0 picks +x, bit 1 +y, bit 2 +z.
    Vec3 Corner(int i) const {
        return center + Vec3(i & 1 ? extents.x : -extents.x, i & 2 ? extents.y : -extents.y,
                             i & 4 ? extents.z : -extents.z);
    }
    // The box of `this` after a transform (the box of its eight transformed corners).
    Bounds Transformed(const Mat4& m) const;
    static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
};

}  // namespace arbook
