#pragma once
// Draw items from folders above the render folder (the camera background, particles, UI canvases).
// A draw source is asked, per camera, for the items it wants that camera to draw; the render step adds the
// renderers' meshes itself, then orders everything by the engine's draw order:
//   1. the camera background (the camera image behind the scene)
//   2. the world: meshes and particle systems by sorting order (lower first), ties in the order they
//      became enabled (meshes before particles of the same order)
//   3. UI canvases: by canvas sorting order (lower first, then the order the source gave), each canvas's
//      elements in hierarchy order (a parent before its children); a mask's children sit between its
//      UiMaskBegin and UiMaskEnd. Screen-space overlay canvases go to the last camera that draws on the
//      screen; a screen-space camera canvas to its world camera. When no camera draws on the screen, the
//      screen is cleared to the default background and the screen overlays are drawn on it alone.
#include <vector>

#include "platform/render/render_backend.h"

namespace arbook {

class Camera;

class DrawSource {
public:
    virtual ~DrawSource() = default;
    // Append the items `camera` should draw. `overlay`: this camera is the one that draws screen overlays.
    virtual void CollectDraws(Camera& camera, bool overlay, std::vector<DrawItem>& out) = 0;
    // Append what goes on the screen when no camera draws on it (the screen overlays).
    virtual void CollectScreenDraws(std::vector<DrawItem>& /*out*/) {}
};

// The draw stage of an item kind (1: background, 2: world, 3: UI), which the render step sorts by first.
int DrawStage(DrawKind kind);

}  // namespace arbook
