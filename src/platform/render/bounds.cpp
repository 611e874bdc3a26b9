/*
 * Carries a box's eight corners through a matrix and refits an axis-aligned box, seeding it from
 * corner 0 so the origin is not counted.
 */
#include "platform/render/bounds.h"

#include <algorithm>

namespace arbook {

Bounds Bounds::Transformed(const Mat4& m) const {
    Vec3 lo(0), hi(0);
    for (int i = 0; i < 8; ++i) {
        Vec3 p = Vec3(m * Vec4(Corner(i), 1.0f));
        lo = i == 0 ? p : glm::min(lo, p);
        hi = i == 0 ? p : glm::max(hi, p);
    }
    return FromMinMax(lo, hi);
}

}  // namespace arbook
