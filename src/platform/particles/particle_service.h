#pragma once
// Advances every playing, enabled particle systems once per frame.
#include "platform/core/advance_service.h"

namespace arbook {

class ParticleSystem;
using ParticleService = AdvanceService<ParticleSystem>;

}  // namespace arbook
