#pragma once
// Advances every enabled Animation, then every enabled Animator, once per frame (frame step 5, ahead of
// routines and tweens).
#include "platform/core/advance_service.h"

namespace arbook {

class Animation;
class Animator;
using AnimationService = AdvanceService<Animation>;
using AnimatorService = AdvanceService<Animator>;

}  // namespace arbook
