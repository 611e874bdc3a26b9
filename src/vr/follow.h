#pragma once
// Panels that stay with the child in a VR scene: FollowHead eases toward a transform (the head) in
// position and rotation; FollowBody turns with the camera's heading and roll but never pitches.
#include "platform/core/component.h"
#include "platform/routines/routine.h"

namespace arbook {

class Camera;
class Transform;

class FollowHead : public Behaviour {
public:
    // ---- designer-set ----
    Ref<Transform> followTransform;
    bool smoothFollow = true;
    float smoothPosition = 5;  // per second
    float smoothRotation = 5;  // per second

    // The follow routine: runs from each enable while smoothFollow holds, and ends at the first frame it
    // does not (it starts again only at the next enable).
    RoutineHandle coroutine;

    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Follow();
};

class FollowBody : public Behaviour {
public:
    // ---- designer-set ----
    float OffsetY = 0;  // degrees added to the heading
    float OffsetZ = 0;  // degrees added to the roll

    Ref<Camera> mainCamera;  // taken before the first frame

    void Start() override;
    void Update() override;
};

}  // namespace arbook
