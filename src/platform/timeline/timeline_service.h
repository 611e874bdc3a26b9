#pragma once
// The timeline service: advances every enabled timeline player once per frame (frame step 5, ahead of
// routines and tweens, so a routine waiting for a timeline to end sees this frame's state).
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/core/object.h"

namespace arbook {

class TimelinePlayer;

class TimelineService : public EngineService {
public:
    static constexpr int kOrder = -100;
    static TimelineService& Get();
    static void Track(TimelinePlayer& player);

    void SchedulerStep() override;
    void Reset() override { players_.clear(); }

private:
    std::vector<Ref<TimelinePlayer>> players_;
};

}  // namespace arbook
