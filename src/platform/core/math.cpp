#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace arbook::math {
namespace {

// Below this squared length a vector or quaternion has no usable direction.
constexpr float kTinySq = 1e-12f;

float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }

// Degrees wrapped into [0, 360), with -0 and rounding up to 360 folded onto 0.
float Wrap360(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    float f = static_cast<float>(r);
    if (f >= 360.0f || f == 0.0f) f = 0.0f;
    return f;
}

}  // namespace

// ---- Scalars ----

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float Repeat(float v, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = v - std::floor(v / length) * length;
    // Rounding can land exactly on length (tiny negative v) or just outside the range.
    if (r >= length || r < 0.0f) r = 0.0f;
    return r;
}

float PingPong(float v, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = Repeat(v, length * 2.0f);
    return length - std::fabs(r - length);
}

float DeltaAngle(float from, float to) {
    float d = Repeat(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
    float d = target - current;
    if (std::fabs(d) <= maxDelta) return target;
    return current + Sign(d) * maxDelta;
}

bool Approximately(float a, float b) {
    float tol = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
    return std::fabs(b - a) <= tol;
}

// ---- Vectors and colours ----

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
            LerpUnclamped(a.a, b.a, t)};
}

float Angle(const Vec3& from, const Vec3& to) {
    if (glm::dot(from, from) < kTinySq || glm::dot(to, to) < kTinySq) return 0.0f;
    // atan2 keeps small and near-180 angles precise where acos of the dot would not.
    return std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    return Angle(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
}

Vec3 Normalize(const Vec3& v) {
    float sq = glm::dot(v, v);
    return sq < kTinySq ? Vec3(0) : v / std::sqrt(sq);
}

// ---- Rotations ----

Quat Normalize(const Quat& q) {
    float sq = glm::dot(q, q);
    return sq < kTinySq ? Identity() : q / std::sqrt(sq);
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = Normalize(axis);
    if (n == Vec3(0)) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat Euler(const Vec3& degrees) {
    return AngleAxis(degrees.y, Up()) * AngleAxis(degrees.x, Right()) * AngleAxis(degrees.z, Forward());
}

Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }

Vec3 ToEuler(const Quat& rotation) {
    // Read straight off the quaternion of qY * qX * qZ. With half angles (x', y', z'):
    //   w + x = (cos x' + sin x') cos(y' - z')    y - z = (cos x' + sin x') sin(y' - z')
    //   w - x = (cos x' - sin x') cos(y' + z')    y + z = (cos x' - sin x') sin(y' + z')
    // Near X = +90 the second factor vanishes and Y + Z becomes unreliable, but it then hardly
    // moves the rotation, so the angles read back always rebuild the same rotation. A matrix-based
    // read-back would divide by cos X and drift by degrees there.
    Quat q = Normalize(rotation);
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    const double a = std::hypot(w + x, y - z);  // cos x' + sin x'
    const double b = std::hypot(w - x, y + z);  // cos x' - sin x'
    const double ex = std::atan2(a * a - b * b, 2 * a * b);  // in [-90, 90]
    const double diff = std::atan2(y - z, w + x);               // (Y - Z) / 2
    const double sum = std::atan2(y + z, w - x);                // (Y + Z) / 2
    double ey, ez;
    constexpr double kLocked = 1e-6;
    if (b < kLocked) {
        // Gimbal lock at X = 90: only Y - Z is defined; give it all to Y.
        ey = 2 * diff;
        ez = 0;
    } else if (a < kLocked) {
        // Gimbal lock at X = -90: only Y + Z is defined.
        ey = 2 * sum;
        ez = 0;
    } else {
        ey = sum + diff;
        ez = sum - diff;
    }
    constexpr double kToDeg = 180.0 / 3.14159265358979323846;
    return {Wrap360(ex * kToDeg), Wrap360(ey * kToDeg), Wrap360(ez * kToDeg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 z = Normalize(forward);
    if (z == Vec3(0)) return Identity();
    Vec3 side = glm::cross(up, z);
    if (glm::dot(side, side) < 1e-10f) {
        // Up gives no sideways direction (parallel to forward, or zero): take the smallest turn
        // from the identity, so looking straight up is a pure pitch.
        return FromToRotation(Forward(), z);
    }
    Vec3 x = glm::normalize(side);
    Vec3 y = glm::cross(z, x);
    return Normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalize(from), b = Normalize(to);
    if (a == Vec3(0) || b == Vec3(0)) return Identity();
    float d = glm::dot(a, b);
    if (d < -0.999999f) {
        // Opposite directions: any perpendicular axis works; prefer turning about up so
        // an upright object stays upright, else about right.
        Vec3 axis = Up() - a * glm::dot(Up(), a);
        if (glm::dot(axis, axis) < 1e-6f) axis = Right() - a * glm::dot(Right(), a);
        return AngleAxis(180.0f, axis);
    }
    // Half-way quaternion: (1 + cos, sin * axis), normalised.
    Vec3 c = glm::cross(a, b);
    return Normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    // glm::slerp takes the shorter arc and falls back to a linear blend for nearly equal inputs.
    return Normalize(glm::slerp(Normalize(a), Normalize(b), Clamp01(t)));
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat qa = Normalize(a), qb = Normalize(b);
    if (glm::dot(qa, qb) < 0) qb = -qb;
    return Normalize(qa * (1.0f - t) + qb * t);
}

float Angle(const Quat& a, const Quat& b) {
    Quat r = glm::conjugate(Normalize(a)) * Normalize(b);
    float s = glm::length(Vec3(r.x, r.y, r.z));
    return 2.0f * std::atan2(s, std::fabs(r.w)) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f || maxDegrees >= angle) return Normalize(to);
    return Slerp(from, to, maxDegrees / angle);
}

Quat Inverse(const Quat& q) {
    if (glm::dot(q, q) < kTinySq) return Identity();
    return glm::inverse(q);
}

Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }

// ---- Poses ----

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
    return glm::translate(Mat4(1.0f), t) * glm::mat4_cast(Normalize(r)) * glm::scale(Mat4(1.0f), s);
}

Vec3 PositionOf(const Mat4& m) { return Vec3(m[3]); }

Quat RotationOf(const Mat4& m) { return LookRotation(Vec3(m[2]), Vec3(m[1])); }

}  // namespace arbook::math
