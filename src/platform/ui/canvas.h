#pragma once
// The root of a UI tree. A screen-space canvas covers the screen.
#include "platform/core/component.h"
#include "platform/render/camera.h"

namespace arbook {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;  // for ScreenSpaceCamera
    int sortingOrder = 0;
};

}  // namespace arbook
