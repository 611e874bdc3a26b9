#pragma once
// Keeps its object turned toward the main camera, upright.
#include "platform/core/component.h"

namespace arbook {

class Transform;

class videoBillboard : public Behaviour {
public:
    Ref<Transform> target;  // the main camera's, taken before the first frame

    void Start() override;
    void Update() override;
};

}  // namespace arbook
