/*
 * Computes easing curves and gives their names. Evaluate pins both ends, then picks a formula by
 * kind; the bounce and elastic kinds go through helpers, and their in-out forms join two half-size
 * helper curves at the middle. The functions keep no state, so a result depends only on the kind
 * and the time fraction.
 */
#include "platform/tweens/ease.h"

#include <cmath>

namespace arbook {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
// About 2.595, a stronger pull for the in-out form, where each half covers only half the range.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of the same steepness, 7.5625 being 2.75 squared. The first reaches 1 at t =
// 1/2.75. Each later one is shifted to its own lowest point and raised so that it meets its
// neighbour at 1: at t = 2/2.75 the second gives 0.25 + 0.75.
float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// The out form turned about the centre, in both time and progress.
float InBounce(float t) { return 1 - OutBounce(1 - t); }

// Penner's elastic with amplitude 1 and the given period (s = period / 4).
float InElastic(float t, float period) {
    // The formula gives about 0.001 or less in size near t = 0 rather than exactly 0, so the ends
    // are returned outright.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // A quarter-period shift puts the sine at -1 when t reaches the end, which with the leading
    // minus gives exactly the end value 1.
    const float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * kPi) / period);
}

float OutElastic(float t, float period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = period / 4;
    // At t = 0 the sine is -1, so the curve starts at 0; the swing around 1 then shrinks by half
    // every tenth of the time.
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / period) + 1;
}
}  // namespace

float Evaluate(Ease ease, float t) {
    // Exact ends, so a finished tween lands exactly on its end value.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2);
        case Ease::InOutQuad:
            // The in-out kinds double t, use the in curve below 1 and a shifted out curve above.
            // Here t = 0.75 becomes 1.5, then 0.5, and gives 0.875.
            t *= 2;
            if (t < 1) return 0.5f * t * t;
            t -= 1;
            return -0.5f * (t * (t - 2) - 1);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: t -= 1; return t * t * t + 1;
        case Ease::InOutCubic:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t;
            // Shifting by 2 makes t run from -1 to 0, so the cube is negative and climbs to 0: t =
            // 0.75 gives 0.5 * (-0.125 + 2) = 0.9375.
            t -= 2;
            return 0.5f * (t * t * t + 2);
        case Ease::InQuart: return t * t * t * t;
        // An even power loses the sign of t - 1, so it is subtracted from 1, where the odd powers
        // are added.
        case Ease::OutQuart: t -= 1; return -(t * t * t * t - 1);
        case Ease::InOutQuart:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t * t;
            t -= 2;
            return -0.5f * (t * t * t * t - 2);
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: t -= 1; return t * t * t * t * t + 1;
        case Ease::InOutQuint:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t * t * t;
            t -= 2;
            return 0.5f * (t * t * t * t * t + 2);
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            t *= 2;
            if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
            t -= 1;
            return 0.5f * (2 - std::pow(2.0f, -10 * t));
        // The end checks above keep t within 0..1, so the root never gets a negative number.
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: t -= 1; return std::sqrt(1 - t * t);
        case Ease::InOutCirc:
            t *= 2;
            if (t < 1) return -0.5f * (std::sqrt(1 - t * t) - 1);
            t -= 2;
            return 0.5f * (std::sqrt(1 - t * t) + 1);
        // Negative while t is below kBack / (kBack + 1), about 0.63: the value first backs away
        // from its start.
        case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack: t -= 1; return t * t * ((kBack + 1) * t + kBack) + 1;
        case Ease::InOutBack:
            t *= 2;
            if (t < 1) return 0.5f * (t * t * ((kBackInOut + 1) * t - kBackInOut));
            t -= 2;
            return 0.5f * (t * t * ((kBackInOut + 1) * t + kBackInOut) + 2);
        case Ease::InElastic: return InElastic(t, 0.3f);
        case Ease::OutElastic: return OutElastic(t, 0.3f);
        case Ease::InOutElastic:
            // Both halves with the longer period of the in-out form.
            if (t < 0.5f) return 0.5f * InElastic(2 * t, 0.45f);
            // At t = 0.5 the helper returns 0, so this half starts at 0.5, where the first one
            // ends.
            return 0.5f * OutElastic(2 * t - 1, 0.45f) + 0.5f;
        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return 0.5f * InBounce(2 * t);
            return 0.5f * OutBounce(2 * t - 1) + 0.5f;
    }
    // Reached only by a value that is not a listed kind, which then runs as linear.
    return t;
}

const char* EaseName(Ease ease) {
    // clang-format off
    static const char* const kNames[kEaseCount] = {
        "linear",
        "easeInQuad", "easeOutQuad", "easeInOutQuad",
        "easeInCubic", "easeOutCubic", "easeInOutCubic",
        "easeInQuart", "easeOutQuart", "easeInOutQuart",
        "easeInQuint", "easeOutQuint", "easeInOutQuint",
        "easeInSine", "easeOutSine", "easeInOutSine",
        "easeInExpo", "easeOutExpo", "easeInOutExpo",
        "easeInCirc", "easeOutCirc", "easeInOutCirc",
        "easeInBack", "easeOutBack", "easeInOutBack",
        "easeInElastic", "easeOutElastic", "easeInOutElastic",
        "easeInBounce", "easeOutBounce", "easeInOutBounce",
    };
    // clang-format on
    const int i = static_cast<int>(ease);
    // The names must stay in the enum's order, since the kind is the index. Values outside the
    // table read as "linear".
    return i >= 0 && i < kEaseCount ? kNames[i] : "linear";
}

}  // namespace arbook
