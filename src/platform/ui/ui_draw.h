#pragma once
// What UI canvases hand the render step: per camera, the elements of the canvases it draws, as screen
// rectangles with their look (render_backend.h UiElement). Only elements below an enabled Canvas draw.
//   ScreenSpaceOverlay: drawn by the last camera that draws on the screen (over everything).
//   ScreenSpaceCamera:  drawn by its worldCamera (by the overlay camera when it has none).
//   WorldSpace:         drawn by every camera whose culling mask has the canvas's layer; its rectangles
//                       are the corners' screen positions.
// Canvases go by sortingOrder, then the order they became enabled; a canvas's elements in hierarchy order.
// A root screen canvas covers the screen; an element's rectangle follows its RectTransform within the
// parent's rectangle (anchors, pivot, anchoredPosition, sizeDelta).
#include "platform/core/math.h"
#include "platform/render/rect.h"

namespace arbook {

class Canvas;
class RectTransform;

// Add the UI's draw source to the render step (RegisterUiTypes does).
void InstallUiDrawSource();
// The element's rectangle in screen pixels (bottom-left origin) on a screen-space canvas.
Rect ScreenRectOf(const RectTransform& rect);
// Whether an enabled canvas above this one holds it (then it is part of that canvas, not a root).
bool UnderAnotherCanvas(const Canvas& canvas);

}  // namespace arbook
