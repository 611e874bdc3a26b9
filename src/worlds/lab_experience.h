#pragma once
// The lab scenes' marker.
#include "platform/core/component.h"

namespace arbook {

// A marker some lab scenes carry; it has no state and does nothing.
class LabExperience : public Behaviour {
public:
    void Start() override {}
    void Update() override {}
};

}  // namespace arbook
