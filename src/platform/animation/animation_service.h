#pragma once
// The animation service: advances every enabled Animation and Animator once per frame (frame step 5,
// ahead of routines and tweens).
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/core/object.h"

namespace arbook {

class Animation;
class Animator;

class AnimationService : public EngineService {
public:
    static constexpr int kOrder = -100;
    static AnimationService& Get();
    static void Track(Animation& animation);
    static void Track(Animator& animator);

    void SchedulerStep() override;
    void Reset() override;

private:
    std::vector<Ref<Animation>> animations_;
    std::vector<Ref<Animator>> animators_;
};

}  // namespace arbook
