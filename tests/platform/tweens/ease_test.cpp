// The easings against Penner's own four-argument formulas, and the pinned values the app relies on.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/registry.h"
#include "platform/tweens/ease.h"
#include "platform/tweens/register_types.h"
#include "support/engine_fixture.h"

using namespace arbook;

namespace {

// Penner's formulas as he wrote them: time t of duration d, start b, change c.
namespace penner {
// Compares the normalised easings of Evaluate with reference formulas that take a time, a start, a
// change and a duration. The table pairs each Ease with its formula, and one test walks the table
// and scales Evaluate's 0..1 result to the formula's range. Further tests pin chosen values, the
// size of the overshoot and the clamping of time, so they do not depend on the reference code. The
// last test loads a scene to check the names by which data refers to easings.
constexpr double kPi = 3.14159265358979323846;
double linear(double t, double b, double c, double d) { return c * t / d + b; }
// The parameters are copies, so dividing t by d in place turns it into a 0..1 fraction without
// touching the caller's time.
double inQuad(double t, double b, double c, double d) { t /= d; return c * t * t + b; }
double outQuad(double t, double b, double c, double d) { t /= d; return -c * t * (t - 2) + b; }
// Dividing by half the duration makes t run from 0 to 2, with the switch at 1. With b = 0 and c =
// 1, a quarter of the time gives t = 0.5 and 0.125; three quarters gives t = 1.5, then 0.5 after
// the decrement, and 0.875.
double inOutQuad(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t--;
    return -c / 2 * (t * (t - 2) - 1) + b;
}
double inCubic(double t, double b, double c, double d) { t /= d; return c * t * t * t + b; }
// Shifting t to -1..0 makes the flat part of the cube fall at the end. Half way, t is -0.5 and the
// result is 1 - 0.125 = 0.875 of the change.
double outCubic(double t, double b, double c, double d) { t = t / d - 1; return c * (t * t * t + 1) + b; }
double inOutCubic(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t + b;
    // The second half then runs from -1 to 0. At the switch it gives c / 2 * (-1 + 2), which is c
    // / 2, the value where the first half ends, so there is no jump.
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}
double inQuart(double t, double b, double c, double d) { t /= d; return c * t * t * t * t + b; }
// An even power loses the sign of the shifted t, so the term is negated here, unlike in the cubic
// and quintic versions. Half way gives 1 - 0.0625 = 0.9375.
double outQuart(double t, double b, double c, double d) { t = t / d - 1; return -c * (t * t * t * t - 1) + b; }
double inOutQuart(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t + b;
    t -= 2;
    return -c / 2 * (t * t * t * t - 2) + b;
}
double inQuint(double t, double b, double c, double d) { t /= d; return c * t * t * t * t * t + b; }
double outQuint(double t, double b, double c, double d) { t = t / d - 1; return c * (t * t * t * t * t + 1) + b; }
double inOutQuint(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + b;
}
double inSine(double t, double b, double c, double d) { return -c * std::cos(t / d * (kPi / 2)) + c + b; }
double outSine(double t, double b, double c, double d) { return c * std::sin(t / d * (kPi / 2)) + b; }
double inOutSine(double t, double b, double c, double d) { return -c / 2 * (std::cos(kPi * t / d) - 1) + b; }
// The power never reaches zero: at t = 0 it would still give 2^-10, about 0.001 of the change. The
// test for 0 makes the start exact.
double inExpo(double t, double b, double c, double d) { return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b; }
double outExpo(double t, double b, double c, double d) {
    // The same remainder appears at the end here, where the curve would stop at about 0.999 of the
    // change, so t == d is answered directly.
    return t == d ? b + c : c * (-std::pow(2, -10 * t / d) + 1) + b;
}
double inOutExpo(double t, double b, double c, double d) {
    if (t == 0) return b;
    if (t == d) return b + c;
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(2, 10 * (t - 1)) + b;
    t--;
    return c / 2 * (-std::pow(2, -10 * t) + 2) + b;
}
// Follows a quarter circle: at t = 0.6 the root is 0.8, which leaves 0.2 of the change.
double inCirc(double t, double b, double c, double d) { t /= d; return -c * (std::sqrt(1 - t * t) - 1) + b; }
double outCirc(double t, double b, double c, double d) { t = t / d - 1; return c * std::sqrt(1 - t * t) + b; }
double inOutCirc(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
    t -= 2;
    return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
}
// Sets how far the back easings overshoot. Half way, inBack gives 0.25 * (2.70158 * 0.5 - 1.70158)
// = -0.0876975, the value pinned in a later test.
constexpr double kS = 1.70158;
double inBack(double t, double b, double c, double d) { t /= d; return c * t * t * ((kS + 1) * t - kS) + b; }
double outBack(double t, double b, double c, double d) {
    t = t / d - 1;
    return c * (t * t * ((kS + 1) * t + kS) + 1) + b;
}
double inOutBack(double t, double b, double c, double d) {
    // Each half covers only c / 2, so the same constant would give a smaller overshoot against the
    // whole change. The larger factor brings it back to about a tenth of c.
    double s = kS * 1.525;
    t /= d / 2;
    if (t < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}
double inElastic(double t, double b, double c, double d) {
    if (t == 0) return b;
    t /= d;
    if (t == 1) return b + c;
    // The period p is 0.3 of the duration, and s shifts the sine by a quarter of it. At the end
    // the sine is therefore at -1, and the outer minus sign makes the curve arrive at b + c.
    double p = d * .3, a = c, s = p / 4;
    t -= 1;
    return -(a * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
}
double outElastic(double t, double b, double c, double d) {
    if (t == 0) return b;
    t /= d;
    // Tested after the division by d, so the end is t == 1 here; inOutElastic divides by d / 2 and
    // has its end at 2.
    if (t == 1) return b + c;
    double p = d * .3, a = c, s = p / 4;
    return a * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) + c + b;
}
double inOutElastic(double t, double b, double c, double d) {
    if (t == 0) return b;
    t /= d / 2;
    if (t == 2) return b + c;
    double p = d * (.3 * 1.5), a = c, s = p / 4;
    // Both branches meet at c / 2: with t - 1 = 0 the power is 1 and the sine is -1, so the first
    // gives 0.5 * c and the second c - 0.5 * c.
    if (t < 1) {
        t -= 1;
        return -.5 * (a * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
    }
    t -= 1;
    return a * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) * .5 + c + b;
}
double outBounce(double t, double b, double c, double d) {
    t /= d;
    // Since 7.5625 is 2.75 squared, the first arc reaches the full change exactly at t = 1 / 2.75.
    if (t < 1 / 2.75) return c * (7.5625 * t * t) + b;
    // Each later arc is centred by the subtraction and raised by its constant so that it touches
    // the full change at both ends. Here, at t = 1 / 2.75, the offset is -0.5 / 2.75, which gives
    // 0.25 + 0.75 = 1.
    if (t < 2 / 2.75) { t -= 1.5 / 2.75; return c * (7.5625 * t * t + .75) + b; }
    if (t < 2.5 / 2.75) { t -= 2.25 / 2.75; return c * (7.5625 * t * t + .9375) + b; }
    t -= 2.625 / 2.75;
    return c * (7.5625 * t * t + .984375) + b;
}
// Plays outBounce backwards and upside down. The start passed on is 0 and b is added once at the
// end, otherwise it would be subtracted with the result.
double inBounce(double t, double b, double c, double d) { return c - outBounce(d - t, 0, c, d) + b; }
// Runs each half at double speed and half height. At t = d / 2 the second branch gives 0 + c / 2,
// which continues from the end of the first.
double inOutBounce(double t, double b, double c, double d) {
    if (t < d / 2) return inBounce(t * 2, 0, c, d) * .5 + b;
    return outBounce(t * 2 - d, 0, c, d) * .5 + c * .5 + b;
}
}  // namespace penner

struct Family {
    Ease ease;
    double (*formula)(double, double, double, double);
};

// A new easing needs a row here, or the static_assert on the table's size stops the build.
const Family kFamily[] = {
    {Ease::Linear, penner::linear},
    {Ease::InQuad, penner::inQuad}, {Ease::OutQuad, penner::outQuad}, {Ease::InOutQuad, penner::inOutQuad},
    {Ease::InCubic, penner::inCubic}, {Ease::OutCubic, penner::outCubic}, {Ease::InOutCubic, penner::inOutCubic},
    {Ease::InQuart, penner::inQuart}, {Ease::OutQuart, penner::outQuart}, {Ease::InOutQuart, penner::inOutQuart},
    {Ease::InQuint, penner::inQuint}, {Ease::OutQuint, penner::outQuint}, {Ease::InOutQuint, penner::inOutQuint},
    {Ease::InSine, penner::inSine}, {Ease::OutSine, penner::outSine}, {Ease::InOutSine, penner::inOutSine},
    {Ease::InExpo, penner::inExpo}, {Ease::OutExpo, penner::outExpo}, {Ease::InOutExpo, penner::inOutExpo},
    {Ease::InCirc, penner::inCirc}, {Ease::OutCirc, penner::outCirc}, {Ease::InOutCirc, penner::inOutCirc},
    {Ease::InBack, penner::inBack}, {Ease::OutBack, penner::outBack}, {Ease::InOutBack, penner::inOutBack},
    {Ease::InElastic, penner::inElastic}, {Ease::OutElastic, penner::outElastic},
    {Ease::InOutElastic, penner::inOutElastic},
    {Ease::InBounce, penner::inBounce}, {Ease::OutBounce, penner::outBounce},
    {Ease::InOutBounce, penner::inOutBounce},
};

TEST(Ease, EveryEasingFollowsPennersFormula) {
    static_assert(std::size(kFamily) == kEaseCount, "every easing is in the table");
    // Any start, change and duration: the normalised easing scales to Penner's result.
    const double b = -2, c = 5, d = 1.5;
    for (const Family& f : kFamily) {
        SCOPED_TRACE(EaseName(f.ease));
        // The 41 samples lie 0.025 apart and include 0, 1 and the middle, where the in-out
        // formulas change branch.
        for (int i = 0; i <= 40; ++i) {
            const double t = i / 40.0;
            // The formula gets real time and Evaluate gets the fraction. For linear at t = 0.5,
            // the formula computes 5 * 0.75 / 1.5 - 2 = 0.5, the same as -2 + 5 * 0.5. The
            // tolerance grows with c because any error in Evaluate is multiplied by it.
            const double expected = f.formula(t * d, b, c, d);
            EXPECT_NEAR(b + c * Evaluate(f.ease, static_cast<float>(t)), expected, 2e-5 * c) << "t=" << t;
        }
        // The start must be exactly 0, while the end may be off by float rounding.
        EXPECT_EQ(Evaluate(f.ease, 0), 0.0f);
        EXPECT_NEAR(Evaluate(f.ease, 1), 1.0f, 1e-6);
    }
}

TEST(Ease, TheNamedEasingsAtTheirTellingPoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // These follow by hand: 0.5 to the fourth power is 0.0625, OutSine half way is the sine of 45
    // degrees, and OutBack half way is 1 minus InBack's value there.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
    };
    for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-6) << EaseName(c.ease) << " at " << c.t;
}

TEST(Ease, BackOvershootsByTenPercent) {
    // easeOutBack peaks at 1 + 0.1000 near t = 0.58; easeInBack dips to -0.1000 near t = 0.42.
    float peak = 0, peakAt = 0, dip = 0, dipAt = 0;
    // Scans in steps of 0.0001, finer than the 0.001 allowed for the position. The two curves
    // mirror each other, so the places of peak and dip add up to 1.
    for (int i = 0; i <= 10000; ++i) {
        const float t = i / 10000.0f;
        if (Evaluate(Ease::OutBack, t) > peak) peak = Evaluate(Ease::OutBack, t), peakAt = t;
        if (Evaluate(Ease::InBack, t) < dip) dip = Evaluate(Ease::InBack, t), dipAt = t;
    }
    EXPECT_NEAR(peak, 1.1000f, 1e-4);
    EXPECT_NEAR(peakAt, 0.5801f, 1e-3);
    EXPECT_NEAR(dip, -0.1000f, 1e-4);
    EXPECT_NEAR(dipAt, 0.4199f, 1e-3);
}

// Unclamped, the OutBack formula would run far away: about -13.8 at time -1 and about 5.4 at time
// 2.
TEST(Ease, TimeOutsideTheRangeIsClamped) {
    EXPECT_EQ(Evaluate(Ease::OutBack, -1), 0.0f);
    EXPECT_NEAR(Evaluate(Ease::OutBack, 2), 1.0f, 1e-6);
}

// Gives the scene loader a component with an Ease field to fill in.
class EaseHolder : public Behaviour {
public:
    Ease tweenType = Ease::Linear;
};

// Only the scene test needs an engine; the tests above call plain functions.
class EaseNames : public arbook::testing::EngineTest {};

TEST_F(EaseNames, SceneDataNamesEasingsTheWayDesignersWriteThem) {
    // The easing names and the holder's field are registered before the scene is loaded, as the
    // load has to turn the text "easeOutBack" into an Ease value.
    RegisterTweenTypes(Registry::Get());
    Registry::Get().Class<EaseHolder, Behaviour>("EaseHolder").Field("tweenType", &EaseHolder::tweenType);
    Engine::Get().RegisterSceneText("S", R"({"format": 1, "scene": "S", "objects": [
        {"id": "a", "name": "a", "components": [{"type": "EaseHolder", "fields": {"tweenType": "easeOutBack"}}]},
        {"id": "b", "name": "b", "components": [{"type": "EaseHolder", "fields": {"tweenType": "easeInOutSine"}}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("S"));
    EXPECT_EQ(GameObject::Find("a")->GetComponent<EaseHolder>()->tweenType, Ease::OutBack);
    EXPECT_EQ(GameObject::Find("b")->GetComponent<EaseHolder>()->tweenType, Ease::InOutSine);
    // The way back from value to name uses the same spelling as scene data. Linear is the
    // exception that carries no "ease" prefix.
    EXPECT_STREQ(EaseName(Ease::Linear), "linear");
    EXPECT_STREQ(EaseName(Ease::InQuart), "easeInQuart");
}

}  // namespace
