#pragma once
// TweenPath: a designer-drawn path, the control points of a spline move (Tween::MoveSpline).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace arbook {

class TweenPath : public Component {
public:
    // Control points in order, relative to this object (so moving the object moves the path).
    std::vector<Vec3> points;

    // The control points in world space, for Tween::MoveSpline.
    std::vector<Vec3> WorldPoints() const;
};

}  // namespace arbook
