/*
 * Checks the vector, rotation and scalar helpers against tables of expected results, and so fixes
 * the conventions other code relies on: forward is +Z, up is +Y, right is +X, and angles are in
 * degrees. The rotation test collects its rows in one list, adds generated rows for reading Euler
 * angles back, and compares them all in a final loop. The helpers are called while the tables are
 * built, so a wrong result only shows in the loop, where the row's text tells which one it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/math.h"

using namespace arbook;
using namespace arbook::math;

namespace {

// Taken from the helpers under test, so a change of axis in them shows up against the written-out
// vectors.
const Vec3 kF = Forward(), kU = Up(), kR = Right();
// Back, down and left are written as numbers and not as negated helpers, which ties the table to
// fixed axes.
const Vec3 kB(0, 0, -1), kD(0, -1, 0), kL(-1, 0, 0);
// About 0.7071, the sine and cosine of 45 degrees: both parts of a unit vector halfway between two
// axes.
const float kH = std::sqrt(0.5f);

// One row: a vector computed through the helpers and the vector it must equal. With `angles`, the
// three components are Euler angles compared modulo 360 with `tolerance` degrees.
struct Row {
    std::string what;
    Vec3 actual;
    Vec3 expected;
    bool angles = false;
    // Applies to each component by itself. Rows that read angles back near a vertical pitch need a
    // wider value.
    float tolerance = 1e-4f;
};

// Formats a vector for failure messages. Three floats printed with %g fit the buffer with room to
// spare, and snprintf would cut the text and not overrun it.
std::string Str(const Vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}

}  // namespace

// Rotations are judged by what they do to a vector and not by their four components, because q and
// -q are the same rotation and either may come back.
TEST(Math, RotationConventionsTable) {
    // In Euler(90,90,0) the X turn takes up to forward and the Y turn takes forward to right; with
    // Y first, up would end at forward. In Y90 * X90 the right factor takes forward to down, which
    // the turn about up then leaves alone. "TRS point" scales (0,0,1) to (0,0,2), turns it to
    // (2,0,0) and moves it by (1,2,3) to (3,2,3). The limited RotateTowards stops at 30 degrees,
    // whose sine is 0.5 and cosine the root of 0.75.
    std::vector<Row> rows = {
        // Axis rotations follow the usual numeric formulas.
        {"AngleAxis(90, up) forward", Rotate(AngleAxis(90, kU), kF), kR},
        {"AngleAxis(90, right) forward", Rotate(AngleAxis(90, kR), kF), kD},
        {"AngleAxis(90, forward) right", Rotate(AngleAxis(90, kF), kR), kU},
        {"AngleAxis unnormalised axis", Rotate(AngleAxis(90, Vec3(0, 5, 0)), kF), kR},
        {"AngleAxis zero axis is identity", Rotate(AngleAxis(90, Vec3(0)), kF), kF},
        // Euler: each axis alone, then pairs that only come out right in the order Z, X, Y.
        {"Euler yaw 90 forward", Rotate(Euler(0, 90, 0), kF), kR},
        {"Euler pitch 90 forward", Rotate(Euler(90, 0, 0), kF), kD},
        {"Euler roll 90 right", Rotate(Euler(0, 0, 90), kR), kU},
        {"Euler(90,90,0) up: X before Y", Rotate(Euler(90, 90, 0), kU), kR},
        {"Euler(0,90,90) right: Z before Y", Rotate(Euler(0, 90, 90), kR), kU},
        {"Euler(90,0,90) right: Z before X", Rotate(Euler(90, 0, 90), kR), kF},
        {"Euler vector overload", Rotate(Euler(Vec3(90, 90, 0)), kU), kR},
        // Products apply the right-hand factor first.
        {"Y90 * X90 forward", Rotate(AngleAxis(90, kU) * AngleAxis(90, kR), kF), kD},
        {"X90 * Y90 forward", Rotate(AngleAxis(90, kR) * AngleAxis(90, kU), kF), kR},
        {"Euler equals Y * X * Z", Rotate(Euler(30, 40, 50), Vec3(0.2f, -0.7f, 0.4f)),
         Rotate(AngleAxis(40, kU) * AngleAxis(30, kR) * AngleAxis(50, kF), Vec3(0.2f, -0.7f, 0.4f))},
        {"Inverse undoes", Rotate(Inverse(Euler(10, 20, 30)) * Euler(10, 20, 30), Vec3(1, 2, 3)), Vec3(1, 2, 3)},
        // LookRotation: forward goes where asked, up stays as close to up as possible.
        {"LookRotation right: forward", Rotate(LookRotation(kR, kU), kF), kR},
        {"LookRotation right: up", Rotate(LookRotation(kR, kU), kU), kU},
        {"LookRotation back: right", Rotate(LookRotation(kB), kR), kL},
        {"LookRotation unnormalised diagonal", Rotate(LookRotation(Vec3(3, 0, 3)), kF), Vec3(kH, 0, kH)},
        {"LookRotation pitched: up tilts back", Rotate(LookRotation(Vec3(0, 1, 1), kU), kU), Vec3(0, kH, -kH)},
        {"LookRotation up = right rolls", Rotate(LookRotation(kF, kR), kU), kR},
        {"LookRotation zero forward is identity", Rotate(LookRotation(Vec3(0), kU), kR), kR},
        {"LookRotation straight up: forward", Rotate(LookRotation(kU, kU), kF), kU},
        {"LookRotation straight up: pure pitch", Rotate(LookRotation(kU, kU), kR), kR},
        {"LookRotation straight down: up", Rotate(LookRotation(kD, kU), kU), kF},
        // FromToRotation: the shortest turn; opposite vectors turn about up when they can.
        {"FromTo forward->up", Rotate(FromToRotation(kF, kU), kF), kU},
        {"FromTo forward->up keeps right", Rotate(FromToRotation(kF, kU), kR), kR},
        {"FromTo right->back unnormalised", Rotate(FromToRotation(Vec3(2, 0, 0), Vec3(0, 0, -5)), kR), kB},
        {"FromTo forward->back", Rotate(FromToRotation(kF, kB), kF), kB},
        {"FromTo forward->back stays upright", Rotate(FromToRotation(kF, kB), kU), kU},
        {"FromTo up->down", Rotate(FromToRotation(kU, kD), kU), kD},
        {"FromTo zero is identity", Rotate(FromToRotation(Vec3(0), kU), kF), kF},
        // Interpolation: clamped fraction, shortest arc, all-zero start read as identity.
        {"Slerp half", Rotate(Slerp(Identity(), AngleAxis(90, kU), 0.5f), kF), Vec3(kH, 0, kH)},
        {"Slerp clamps above 1", Rotate(Slerp(Identity(), AngleAxis(90, kU), 2.0f), kF), kR},
        {"Slerp clamps below 0", Rotate(Slerp(Identity(), AngleAxis(90, kU), -1.0f), kF), kF},
        {"Slerp shortest arc", Rotate(Slerp(Identity(), -AngleAxis(90, kU), 0.5f), kF), Vec3(kH, 0, kH)},
        {"Slerp from all-zero rotation", Rotate(Slerp(Quat(0, 0, 0, 0), AngleAxis(90, kU), 0.5f), kF),
         Vec3(kH, 0, kH)},
        {"Lerp half", Rotate(Lerp(Identity(), AngleAxis(90, kU), 0.5f), kF), Vec3(kH, 0, kH)},
        {"Lerp clamps above 1", Rotate(Lerp(Identity(), AngleAxis(90, kU), 3.0f), kF), kR},
        {"Lerp shortest arc", Rotate(Lerp(Identity(), -AngleAxis(90, kU), 0.5f), kF), Vec3(kH, 0, kH)},
        {"RotateTowards limited", Rotate(RotateTowards(Identity(), AngleAxis(90, kU), 30), kF),
         Vec3(0.5f, 0, std::sqrt(0.75f))},
        {"RotateTowards never overshoots", Rotate(RotateTowards(Identity(), AngleAxis(90, kU), 500), kF), kR},
        // Poses.
        {"TRS point", Vec3(TRS(Vec3(1, 2, 3), AngleAxis(90, kU), Vec3(2)) * Vec4(0, 0, 1, 1)), Vec3(3, 2, 3)},
        {"TRS scale before rotation",
         Vec3(TRS(Vec3(0), AngleAxis(90, kU), Vec3(1, 1, 4)) * Vec4(0, 0, 1, 1)), Vec3(4, 0, 0)},
        {"PositionOf", PositionOf(TRS(Vec3(1, -2, 3), Euler(10, 20, 30), Vec3(2, 3, 4))), Vec3(1, -2, 3)},
        {"RotationOf ignores non-uniform scale",
         Rotate(RotationOf(TRS(Vec3(5), Euler(30, 45, 60), Vec3(2, 3, 0.5f))), Vec3(0.3f, 0.5f, -0.8f)),
         Rotate(Euler(30, 45, 60), Vec3(0.3f, 0.5f, -0.8f))},
    };

    // Euler read-back: angles in [0, 360); at gimbal lock (X = +-90) Z reads 0 and Y carries the turn.
    struct EulerCase {
        Vec3 in;
        // The angles read back, which may differ from the input and still describe the same
        // rotation.
        Vec3 out;
        float tolerance;
    };
    // Full turns drop out, so 725 reads 5. A pitch past 90 is read as an equal rotation with a
    // smaller pitch: (120,0,0) gives (60,180,180). At gimbal lock only one combined turn is left:
    // with X at 90 it is Y minus Z, 30 - 10 = 20, and with X at -90 it is Y plus Z, 30 + 10 = 40.
    // The tolerances widen close to the lock, where a small rounding error in the rotation moves
    // the angles much further.
    const EulerCase euler[] = {
        {{0, 0, 0}, {0, 0, 0}, 1e-3f},
        {{10, 20, 30}, {10, 20, 30}, 1e-3f},
        {{-10, -20, -30}, {350, 340, 330}, 1e-3f},
        {{370, 725, -360}, {10, 5, 0}, 1e-3f},
        {{60, 200, 300}, {60, 200, 300}, 1e-3f},
        {{120, 0, 0}, {60, 180, 180}, 1e-3f},
        {{89, 40, 20}, {89, 40, 20}, 1e-2f},
        {{-89.9f, 40, 20}, {270.1f, 40, 20}, 5e-2f},
        {{90, 30, 0}, {90, 30, 0}, 1e-3f},
        {{90, 30, 10}, {90, 20, 0}, 1e-3f},
        {{-90, 30, 10}, {270, 40, 0}, 1e-3f},
        {{270, 100, 50}, {270, 150, 0}, 1e-3f},
    };
    for (const auto& c : euler) {
        Vec3 back = ToEuler(Euler(c.in));
        // The true marks the row as angles, so the loop below compares it modulo 360.
        rows.push_back({"ToEuler" + Str(c.in), back, c.out, true, c.tolerance});
        // The range needs its own check, because the comparison modulo 360 would accept 360 for 0
        // or -10 for 350.
        for (float v : {back.x, back.y, back.z})
            EXPECT_TRUE(v >= 0.0f && v < 360.0f) << "ToEuler" << Str(c.in) << " gave " << Str(back);
    }
    // Whatever the angles read back, they rebuild the same rotation, also a hair from gimbal lock.
    for (Vec3 in : {Vec3(10, 20, 30), Vec3(89.99f, 10, 20), Vec3(89.9999f, 10, 20), Vec3(-89.999f, 123, 45),
                    Vec3(90, 30, 10), Vec3(-90, 30, 10), Vec3(179, 359, 181)}) {
        Quat q = Euler(in);
        Quat again = Euler(ToEuler(q));
        // Three axes fix a rotation completely. Comparing the turned axes and not the angles
        // matters near the lock, where different angles can mean the same rotation.
        for (Vec3 v : {kF, kU, kR})
            rows.push_back({"Euler(ToEuler" + Str(in) + ") rebuilds " + Str(v), Rotate(again, v), Rotate(q, v)});
    }

    for (const auto& r : rows) {
        for (int i = 0; i < 3; ++i) {
            // The shortest difference is taken for angles, so 359.9999 against an expected 0
            // counts as almost equal and not as a full turn apart.
            float diff = r.angles ? DeltaAngle(r.expected[i], r.actual[i]) : r.actual[i] - r.expected[i];
            // A NaN component fails here as well, since a comparison with NaN is false.
            EXPECT_LE(std::fabs(diff), r.tolerance)
                << r.what << ": got " << Str(r.actual) << ", want " << Str(r.expected);
        }
    }
}

// Each row is brought down to a single float: vector and colour results through one component,
// yes-or-no results as 1 or 0.
TEST(Math, ScalarHelpersTable) {
    struct Case {
        const char* what;
        float actual;
        float expected;
    };
    // DeltaAngle(0, 190) is 190 - 360 = -170, and -180 reads as 180 because the range leaves out
    // its lower end. Repeat(-1e-6, 360) would round to 360 in a float, so it must give 0. PingPong
    // with length 2 has a period of 4: 5 wraps to 1, while 3 lies on the way down and gives 4 - 3
    // = 1. The cosine of 0.01 degrees rounds to 1 in a float, so an arccosine of it would give 0
    // for "Angle tiny". InverseLerp(5, 5, 5) must avoid dividing by zero.
    const Case cases[] = {
        // SignedAngle: sign of dot(axis, cross(from, to)); agrees with AngleAxis turning forward to right.
        {"SignedAngle f->r about up", SignedAngle(kF, kR, kU), 90},
        {"SignedAngle f->r about down", SignedAngle(kF, kR, kD), -90},
        {"SignedAngle f->l about up", SignedAngle(kF, kL, kU), -90},
        {"SignedAngle f->b", SignedAngle(kF, kB, kU), 180},
        {"SignedAngle unnormalised", SignedAngle(Vec3(0, 0, 3), Vec3(2, 0, 2), kU), 45},
        {"Angle vectors", Angle(kF, Vec3(1, 0, 1)), 45},
        {"Angle tiny", Angle(kF, Vec3(std::sin(0.01f * kDeg2Rad), 0, std::cos(0.01f * kDeg2Rad))), 0.01f},
        {"Angle zero vector", Angle(Vec3(0), kF), 0},
        {"Angle rotations", Angle(Identity(), AngleAxis(30, kU)), 30},
        {"Angle rotations short way", Angle(Identity(), AngleAxis(350, kU)), 10},
        {"Angle q and -q", Angle(Euler(10, 20, 30), -Euler(10, 20, 30)), 0},
        // DeltaAngle: shortest signed difference in (-180, 180].
        {"DeltaAngle plain", DeltaAngle(10, 30), 20},
        {"DeltaAngle across 0", DeltaAngle(350, 10), 20},
        {"DeltaAngle backwards across 0", DeltaAngle(10, 350), -20},
        {"DeltaAngle half turn", DeltaAngle(0, 180), 180},
        {"DeltaAngle minus half turn", DeltaAngle(0, -180), 180},
        {"DeltaAngle 190", DeltaAngle(0, 190), -170},
        {"DeltaAngle many turns", DeltaAngle(1080, 30), 30},
        {"LerpAngle across 0", Repeat(LerpAngle(350, 10, 0.5f), 360), 0},
        {"LerpAngle clamps", LerpAngle(0, 90, 2), 90},
        // Interpolation.
        {"Lerp inside", Lerp(0, 10, 0.25f), 2.5f},
        {"Lerp below 0", Lerp(0, 10, -0.5f), 0},
        {"Lerp above 1", Lerp(0, 10, 1.5f), 10},
        {"LerpUnclamped above 1", LerpUnclamped(0, 10, 1.5f), 15},
        {"Lerp colour clamps", Lerp(Color::Black(), Color::White(), 4).g, 1},
        {"Lerp vector clamps", Lerp(Vec3(0), Vec3(2), -3).x, 0},
        {"InverseLerp", InverseLerp(10, 20, 15), 0.5f},
        {"InverseLerp clamps", InverseLerp(10, 20, 30), 1},
        {"InverseLerp empty range", InverseLerp(5, 5, 5), 0},
        {"MoveTowards step", MoveTowards(0, 10, 3), 3},
        {"MoveTowards down", MoveTowards(10, 0, 3), 7},
        {"MoveTowards no overshoot", MoveTowards(0, 10, 20), 10},
        {"MoveTowards vector", MoveTowards(Vec3(0), Vec3(0, 0, 10), 4).z, 4},
        {"MoveTowards vector no overshoot", MoveTowards(Vec3(0), Vec3(0, 3, 4), 9).y, 3},
        // Repeat and PingPong.
        {"Repeat above", Repeat(370, 360), 10},
        {"Repeat negative", Repeat(-10, 360), 350},
        {"Repeat exact length", Repeat(360, 360), 0},
        {"Repeat rounds onto length", Repeat(-1e-6f, 360), 0},
        {"Repeat zero length", Repeat(5, 0), 0},
        {"PingPong rising", PingPong(1.5f, 2), 1.5f},
        {"PingPong falling", PingPong(3, 2), 1},
        {"PingPong second cycle", PingPong(5, 2), 1},
        {"PingPong at top", PingPong(2, 2), 2},
        {"PingPong back at 0", PingPong(4, 2), 0},
        {"PingPong negative", PingPong(-1, 2), 1},
        {"Clamp01", Clamp01(-2), 0},
        {"Approximately close", Approximately(1000.0f, 1000.0005f) ? 1.0f : 0.0f, 1},
        {"Approximately far", Approximately(1.0f, 1.001f) ? 1.0f : 0.0f, 0},
        {"Approximately near zero", Approximately(std::sin(kPi), 0.0f) ? 1.0f : 0.0f, 1},
    };
    // The tolerance is absolute and lies well below the 0.01 that "Angle tiny" expects, so a
    // result of 0 there would still fail.
    for (const auto& c : cases) EXPECT_NEAR(c.actual, c.expected, 1e-3f) << c.what;
}
