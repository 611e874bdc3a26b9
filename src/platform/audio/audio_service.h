#pragma once
// The audio service: once per frame (frame step 5, ahead of routines and tweens, so a routine that waits
// for a sound to end sees this frame's state) it hands every playing AudioSource's settings to its sound
// and advances all sounds by the frame's game time.
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/core/object.h"

namespace arbook {

class AudioSource;

class AudioService : public EngineService {
public:
    static AudioService& Get();
    static void Track(AudioSource& source);

    void SchedulerStep() override;
    void Reset() override;

private:
    std::vector<Ref<AudioSource>> sources_;
};

}  // namespace arbook
