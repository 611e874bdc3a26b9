#pragma once
// The particle service: steps every enabled particle system once per frame (frame step 5, ahead of
// routines and tweens).
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/core/object.h"

namespace arbook {

class ParticleSystem;

class ParticleService : public EngineService {
public:
    static constexpr int kOrder = -100;
    static ParticleService& Get();
    static void Track(ParticleSystem& system);

    void SchedulerStep() override;
    void Reset() override { systems_.clear(); }

private:
    std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace arbook
