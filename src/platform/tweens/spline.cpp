/*
 * Builds a smooth curve through given points and finds places on it by distance instead of by raw
 * parameter. The constructor walks the curve once and records parameter and length at each sample;
 * PointAt looks a distance up in that table and evaluates the curve at the parameter found. The
 * table is not rebuilt, so it holds only for the points given at construction.
 */
#include "platform/tweens/spline.h"

#include <algorithm>
#include <cmath>

namespace arbook {

namespace {
// About this many samples over the whole curve, shared out by the segments' chord lengths.
constexpr float kTableSamples = 512;
// Short segments, and repeated points with no chord at all, still get this many samples.
constexpr int kMinPerSegment = 8;
}  // namespace

CatmullRomSpline::CatmullRomSpline(std::vector<Vec3> points) : points_(std::move(points)) {
    // An empty list becomes the origin, so front() and back() are always valid.
    if (points_.empty()) points_.push_back(Vec3(0));
    const std::size_t segments = points_.size() - 1;
    float chords = 0;
    for (std::size_t i = 0; i < segments; ++i) chords += glm::length(points_[i + 1] - points_[i]);
    param_.push_back(0);
    arc_.push_back(0);
    Vec3 prev = points_.front();
    for (std::size_t i = 0; i < segments; ++i) {
        const float chord = glm::length(points_[i + 1] - points_[i]);
        // With chords of 1 and 3, the segments get 128 and 384 samples.
        const int n =
            std::max(kMinPerSegment, chords > 0 ? static_cast<int>(std::ceil(kTableSamples * chord / chords)) : 0);
        for (int k = 1; k <= n; ++k) {
            const float s = static_cast<float>(i) + static_cast<float>(k) / static_cast<float>(n);
            const Vec3 p = AtParameter(s);
            length_ += glm::length(p - prev);
            param_.push_back(s);
            arc_.push_back(length_);
            prev = p;
        }
    }
}

Vec3 CatmullRomSpline::Segment(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    // Barry and Goldman's pyramid over knots spaced by sqrt(distance); repeated points get a tiny spacing.
    auto knot = [](const Vec3& a, const Vec3& b) { return std::max(std::sqrt(glm::length(b - a)), 1e-4f); };
    const float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
    // t runs over the middle knot span only; p0 and p3 just shape the tangents.
    const float u = t1 + (t2 - t1) * t;
    // Weights a and b by where u lies between their knots. Equal knots would divide by zero, hence
    // the minimum spacing above.
    auto mix = [u](const Vec3& a, const Vec3& b, float ta, float tb) {
        return a * ((tb - u) / (tb - ta)) + b * ((u - ta) / (tb - ta));
    };
    const Vec3 a1 = mix(p0, p1, t0, t1), a2 = mix(p1, p2, t1, t2), a3 = mix(p2, p3, t2, t3);
    const Vec3 b1 = mix(a1, a2, t0, t2), b2 = mix(a2, a3, t1, t3);
    return mix(b1, b2, t1, t2);
}

Vec3 CatmullRomSpline::AtParameter(float s) const {
    const int segments = static_cast<int>(points_.size()) - 1;
    if (segments <= 0) return points_.front();
    // At s = segments the index stays on the last segment and t becomes 1, its end point.
    int i = std::clamp(static_cast<int>(s), 0, segments - 1);
    const float t = std::clamp(s - static_cast<float>(i), 0.0f, 1.0f);
    const Vec3& p1 = points_[static_cast<std::size_t>(i)];
    const Vec3& p2 = points_[static_cast<std::size_t>(i + 1)];
    // A missing neighbour is mirrored: p1 = 0 and p2 = 2 give p0 = -2.
    const Vec3 p0 = i > 0 ? points_[static_cast<std::size_t>(i - 1)] : 2.0f * p1 - p2;
    const Vec3 p3 = i + 2 <= segments ? points_[static_cast<std::size_t>(i + 2)] : 2.0f * p2 - p1;
    return Segment(p0, p1, p2, p3, t);
}

Vec3 CatmullRomSpline::PointAt(float u) const {
    // A zero length means a single point or coinciding points, so there is nothing to look up.
    if (u <= 0 || length_ <= 0) return points_.front();
    if (u >= 1) return points_.back();
    const float target = u * length_;
    // The first sample at or beyond the distance, then a straight share between it and the one before.
    auto it = std::lower_bound(arc_.begin(), arc_.end(), target);
    // At least 1, so that k - 1 exists.
    const auto k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - arc_.begin(), 1));
    const float a = arc_[k - 1], b = arc_[k];
    // Samples with equal lengths, as at repeated points, would divide by zero.
    const float share = b > a ? (target - a) / (b - a) : 0;
    return AtParameter(param_[k - 1] + (param_[k] - param_[k - 1]) * share);
}

}  // namespace arbook
