/*
 * Draws floats, integers and directions from one shared generator, so the order of calls decides
 * which value each caller gets, and one more draw anywhere shifts those that follow.
 */
#include "effects/effects_random.h"

#include <cmath>
#include <random>

namespace arbook::effects_random {

namespace {
constexpr std::uint32_t kDefaultSeed = 20261224u;
std::mt19937& Generator() {
    static std::mt19937 gen(kDefaultSeed);
    return gen;
}
}  // namespace

float Value() { return static_cast<float>(Generator()() >> 8) * (1.0f / 16777215.0f); }

float Range(float min, float max) { return min + (max - min) * Value(); }

int RangeInt(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both its ends, hence max - 1.
    return std::uniform_int_distribution<int>(min, max - 1)(Generator());
}

Vec3 OnUnitSphere() {
    // An even z with an even angle covers the sphere evenly, without crowding the poles.
    const float z = Range(-1, 1);
    const float a = Range(0, 2 * math::kPi);
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

void Seed(std::uint32_t seed) { Generator().seed(seed == 0 ? kDefaultSeed : seed); }

}  // namespace arbook::effects_random
