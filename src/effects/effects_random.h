#pragma once
// The random draws of the effects (corona directions, jet spread, prominences): one seedable generator,
// so tests and recorded runs repeat exactly.
#include <cstdint>

#include "platform/core/math.h"

namespace arbook::effects_random {

// 0 ... 1 (1 included).
float Value();
// min ... max (floats, both included).
float Range(float min, float max);
// min ... max - 1 (integers); min when max <= min.
int RangeInt(int min, int max);
Vec3 OnUnitSphere();
void Seed(std::uint32_t seed);

}  // namespace arbook::effects_random
