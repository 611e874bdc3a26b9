/*
 * Evaluates a keyed curve at a given time. Sample finds the two keys around the time and blends
 * them by the curve's interpolation, working on four-component values for every property; the two
 * typed samplers convert its result. AlignRotations edits the keys themselves, so it belongs
 * before sampling.
 */
#include "platform/animation/transform_curve.h"

#include <algorithm>

namespace arbook {

Vec4 TransformCurve::Sample(double time) const {
    // A curve without keys gives a neutral value: scale 1, or zeros with w 1, which reads as the
    // identity quaternion for rotations.
    if (values.empty()) return property == CurveProperty::Scale ? Vec4(1, 1, 1, 0) : Vec4(0, 0, 0, 1);
    const float t = static_cast<float>(time);
    if (values.size() == 1 || t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    // The key at or before t: times are rising, so the first later key is one past it.
    const std::size_t next = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    // The early returns leave t strictly between the first and last times, so both k and next are
    // valid indices.
    const std::size_t k = next - 1;
    const float span = times[next] - times[k];
    // With keys at 1 s and 3 s, t = 1.5 gives s = 0.25.
    const float s = span > 0 ? (t - times[k]) / span : 0;
    switch (interpolation) {
        case CurveInterpolation::Step: return values[k];
        case CurveInterpolation::Linear:
            if (property == CurveProperty::Rotation) return AsVec4(math::Slerp(AsQuat(values[k]), AsQuat(values[next]), s));
            return glm::mix(values[k], values[next], s);
        case CurveInterpolation::Cubic: {
            const float s2 = s * s, s3 = s2 * s;
            // Tangents are per second while s runs from 0 to 1, so span scales them. The cubic
            // case needs a tangent for each key.
            const Vec4 v = (2 * s3 - 3 * s2 + 1) * values[k] + span * (s3 - 2 * s2 + s) * outTangents[k] +
                           (-2 * s3 + 3 * s2) * values[next] + span * (s3 - s2) * inTangents[next];
            if (property == CurveProperty::Rotation) return AsVec4(math::Normalize(AsQuat(v)));
            return v;
        }
    }
    return values[k];
}

Vec3 TransformCurve::SampleVector(double time) const { return Vec3(Sample(time)); }

Quat TransformCurve::SampleRotation(double time) const {
    const Vec4 v = Sample(time);
    return property == CurveProperty::EulerAngles ? math::Euler(Vec3(v)) : AsQuat(v);
}

// A quaternion and its negative are the same rotation, so flipping changes no key's orientation.
// Each key is compared with its already aligned predecessor, so one forward pass is enough;
// tangents flip with their key to keep the curve's shape.
void TransformCurve::AlignRotations() {
    if (property != CurveProperty::Rotation) return;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (glm::dot(values[i - 1], values[i]) < 0) {
            values[i] = -values[i];
            if (i < inTangents.size()) inTangents[i] = -inTangents[i];
            if (i < outTangents.size()) outTangents[i] = -outTangents[i];
        }
}

}  // namespace arbook
