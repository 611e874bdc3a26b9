#pragma once
// A Catmull-Rom spline through a list of points, walked at an even speed.
// The curve passes through every point, from the first to the last. It is the centripetal form (knots
// spaced by the square root of the distance), which neither overshoots nor loops where designer-placed
// points are unevenly spaced. Beyond the ends the curve continues the end segments straight (as if the
// first and last points were mirrored past their neighbours).
#include <vector>

#include "platform/core/math.h"

namespace arbook {

class CatmullRomSpline {
public:
    // At least one point (a single point is a curve that stays there).
    explicit CatmullRomSpline(std::vector<Vec3> points);

    // The point at fraction u (0..1, clamped) of the curve's length: u = 0 is the first point, 1 the last.
    Vec3 PointAt(float u) const;
    float Length() const { return length_; }
    const std::vector<Vec3>& points() const { return points_; }

    // One centripetal Catmull-Rom segment from p1 (t = 0) to p2 (t = 1).
    static Vec3 Segment(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t);

private:
    Vec3 AtParameter(float s) const;  // s in [0, segments]: segment index + fraction

    std::vector<Vec3> points_;
    // The length table: curve parameter and length up to each sample (more samples on longer segments).
    std::vector<float> param_;
    std::vector<float> arc_;
    float length_ = 0;
};

}  // namespace arbook
