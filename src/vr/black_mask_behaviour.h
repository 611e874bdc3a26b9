#pragma once
// A black quad just in front of the camera, its opacity set by animation or UI events; the renderer is
// on only while the mask is partly see-through (fully clear or fully black needs no draw of its own).
#include "platform/core/component.h"

namespace arbook {

class Camera;
class Renderer;

class BlackMaskBehaviour : public Behaviour {
public:
    float mFadeFactor = 0;  // 0 clear .. 1 black
    Ref<Camera> cam;        // the engine's main camera, taken before the first frame

    // Opacity, clamped to 0..1.
    void SetFadeFactor(float tf);

    void Start() override;
    void Update() override;
};

}  // namespace arbook
