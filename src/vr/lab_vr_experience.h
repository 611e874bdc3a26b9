#pragma once
// The lab scene's script. For now only its hand-over value: the experiment that the AR page's lab
// portal chose, written just before the lab scene loads and kept for the rest of the run.
#include "platform/core/component.h"
#include "vr/lab_vr_data.h"

namespace arbook {

class LabVRExperience : public Behaviour {
public:
    static inline Ref<LabVRData> labVRData;
};

}  // namespace arbook
