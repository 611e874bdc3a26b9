#pragma once
// A transform curve of an animation clip: keyed values of one property (position, rotation, Euler angles or
// scale) of one object at or below the animated one, sampled at a time with the curve's interpolation.
//
//   step     each key's value holds until the next key.
//   linear   straight between keys; rotations by quaternion slerp (the shorter arc).
//   cubic    Hermite between keys with each key's in and out tangents (values per second), as glTF's cubic
//            spline; rotations are normalised afterwards.
// Before the first key the curve holds its first value, after the last its last.
// "eulerAngles" keys are angles in degrees blended as numbers (so one curve can turn a full circle) and
// turned into a rotation after sampling; "rotation" keys are quaternions.
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace arbook {

enum class CurveProperty { Position, Rotation, EulerAngles, Scale };
enum class CurveInterpolation { Step, Linear, Cubic };

struct TransformCurve {
    std::string path;  // "" the animated object itself, "Neck" or "Body/Head" an object below it
    CurveProperty property = CurveProperty::Position;
    CurveInterpolation interpolation = CurveInterpolation::Linear;
    std::vector<float> times;     // seconds, rising
    std::vector<Vec4> values;     // x, y, z (w unused); rotations as quaternions (x, y, z, w)
    std::vector<Vec4> inTangents;   // cubic only: one per key
    std::vector<Vec4> outTangents;  // cubic only: one per key

    bool IsRotation() const { return property == CurveProperty::Rotation || property == CurveProperty::EulerAngles; }
    // The raw sample: a vector (position, scale, Euler angles) or a quaternion's x, y, z, w.
    Vec4 Sample(double time) const;
    Vec3 SampleVector(double time) const;
    // Rotation and Euler-angle curves as a rotation.
    Quat SampleRotation(double time) const;
    // Turn neighbouring quaternion keys to the same hemisphere so slerp and cubic blends take the short way.
    void AlignRotations();
};

inline Vec4 AsVec4(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat AsQuat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }

}  // namespace arbook
