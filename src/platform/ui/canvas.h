#pragma once
// The root of a UI tree. A screen-space canvas covers the screen.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/enabled_list.h"
#include "platform/render/camera.h"

namespace arbook {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;  // for ScreenSpaceCamera
    int sortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;
    // Enabled canvases on active objects, in the order they became so.
    static const std::vector<Canvas*>& Enabled();

private:
    EnabledList<Canvas>::Entry listed_;
};

}  // namespace arbook
