/*
 * Converts a component's control points to world space, using its transform as it stands at the
 * call.
 */
#include "platform/tweens/tween_path.h"

#include "platform/core/transform.h"

namespace arbook {

std::vector<Vec3> TweenPath::WorldPoints() const {
    std::vector<Vec3> out;
    out.reserve(points.size());
    for (const Vec3& p : points) out.push_back(transform() ? transform()->TransformPoint(p) : p);
    return out;
}

}  // namespace arbook
