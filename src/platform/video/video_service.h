#pragma once
// The video service: advances every enabled video player once per frame (frame step 5, ahead of
// routines and tweens).
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/core/object.h"

namespace arbook {

class VideoPlayer;

class VideoService : public EngineService {
public:
    static constexpr int kOrder = -100;
    static VideoService& Get();
    static void Track(VideoPlayer& player);

    void SchedulerStep() override;
    void Reset() override { players_.clear(); }

private:
    std::vector<Ref<VideoPlayer>> players_;
};

}  // namespace arbook
