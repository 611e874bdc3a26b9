#pragma once
// One per AR scene: in headset mode the AR camera draws into a texture that the scene's stereo rig shows
// to both eyes; in full-screen and mixed mode the rig stays off and the camera draws to the screen.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace arbook {

class Camera;
class RenderTexture;

class StereoARHelper : public Behaviour {
public:
    Ref<Camera> arCamera;
    Ref<RenderTexture> arRenderTexture;
    Ref<GameObject> stereoCameraRig;

    void Awake() override;
};

}  // namespace arbook
