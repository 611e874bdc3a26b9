#pragma once
// Space and angle helpers on GLM.
// Conventions: left-handed, Y up, Z forward, X right. Euler angles in degrees, applied Z first,
// then X, then Y (q = Y * X * Z). Quaternions compose right to left: a * b applies b first.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace arbook {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color White() { return {1, 1, 1, 1}; }
    static Color Black() { return {0, 0, 0, 1}; }
    static Color Clear() { return {0, 0, 0, 0}; }
    static Color Red() { return {1, 0, 0, 1}; }
    static Color Green() { return {0, 1, 0, 1}; }
    static Color Blue() { return {0, 0, 1, 1}; }
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline Vec3 Forward() { return {0, 0, 1}; }
inline Vec3 Up() { return {0, 1, 0}; }
inline Vec3 Right() { return {1, 0, 0}; }
inline Quat Identity() { return Quat(1, 0, 0, 0); }

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
// Linear interpolation with the fraction clamped to 0..1.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Fraction of v between a and b, clamped to 0..1 (0 when a == b).
float InverseLerp(float a, float b, float v);
// v wrapped into [0, length).
float Repeat(float v, float length);
float PingPong(float v, float length);
// Shortest signed difference of two angles in degrees, in (-180, 180].
float DeltaAngle(float from, float to);
float LerpAngle(float a, float b, float t);
// current moved toward target by at most maxDelta, never past it.
float MoveTowards(float current, float target, float maxDelta);
// Equal within float rounding noise (relative 1e-6, and absolute 1e-6 near zero).
bool Approximately(float a, float b);

Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
Color Lerp(const Color& a, const Color& b, float t);
// Unsigned angle between two vectors in degrees (0..180).
float Angle(const Vec3& from, const Vec3& to);
// Angle from `from` to `to` in degrees, signed by the rotation's sense about `axis` (-180..180).
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

// Euler angles (degrees) to a rotation: Z first, then X, then Y.
Quat Euler(const Vec3& degrees);
Quat Euler(float x, float y, float z);
// Read back Euler angles of a rotation, each in [0, 360).
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (Z) is `forward` and whose up is as close to `up` as possible.
// A zero forward gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
Quat FromToRotation(const Vec3& from, const Vec3& to);
// Spherical interpolation with the fraction clamped to 0..1 (shortest path).
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat Lerp(const Quat& a, const Quat& b, float t);
// Angle between two rotations in degrees.
float Angle(const Quat& a, const Quat& b);
// from turned toward to by at most maxDegrees, never past it.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat Inverse(const Quat& q);
Vec3 Rotate(const Quat& q, const Vec3& v);
// Unit-length copies. A (near) zero quaternion, e.g. an all-zero rotation never written, gives the identity;
// a (near) zero vector stays zero.
Quat Normalize(const Quat& q);
Vec3 Normalize(const Vec3& v);

// Translation * rotation * scale.
Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);
// Position and rotation carried by a 4x4 pose (column-major, translation in column 3).
Vec3 PositionOf(const Mat4& m);
// RotationOf ignores scale: it looks along column 2 with column 1 as up.
Quat RotationOf(const Mat4& m);

}  // namespace math
}  // namespace arbook
