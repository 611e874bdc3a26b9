#pragma once
// Easing: Robert Penner's easing functions, normalised to map a time fraction 0..1 to a progress fraction
// (0 at 0 and 1 at 1; the Back and Elastic kinds overshoot in between).
namespace arbook {

// clang-format off
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,        // overshoot 1.70158 (InOut: times 1.525)
    InElastic, OutElastic, InOutElastic,  // amplitude 1, period 0.3 (InOut: 0.45)
    InBounce, OutBounce, InOutBounce,
};
// clang-format on
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Progress at time fraction t (t outside 0..1 is clamped).
float Evaluate(Ease ease, float t);
// The name scene data uses: "linear", "easeInQuad", ..., "easeOutBack", ...
const char* EaseName(Ease ease);

}  // namespace arbook
