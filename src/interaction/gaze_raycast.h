#pragma once
// Casts the pointer ray every frame from a camera straight ahead and tells the reticle what it rests on.
// A newly hit object is hovered from the second consecutive frame of hitting it.
#include "interaction/gaze_interaction.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace arbook {

class GazeReticle;

class GazeRaycast : public Behaviour {
public:
    Ref<Transform> cameraTransform;
    int layerMasks = ~0;
    Ref<GazeReticle> reticle;
    float dist = 100;
    bool debug = false;
    Ref<GameObject> debugSphere;

    bool isHovering = false;
    Ref<IGazeInteraction> currentObject;
    Ref<IGazeInteraction> lastObject;

    void Update() override;

private:
    void ShowDebug(bool hit, float distance);
};

}  // namespace arbook
