#pragma once
// The layout rectangle of a UI element, kept beside the object's Transform (which still places it).
// Its size is the parent rectangle's size times (anchorMax - anchorMin), plus sizeDelta; with both
// anchors at one point (the default) the size is sizeDelta. An object with a screen-space Canvas and no
// parent rectangle is as large as the screen.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/rect.h"

namespace arbook {

class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // The rectangle in its own space: position relative to the pivot, and its size.
    Rect rect() const;
    Vec2 size() const;
    // Give the rectangle this size along an axis, whatever its anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Size of the rectangle it is laid out in (parent rectangle, the screen for a screen-space canvas, else 0).
    Vec2 ParentSize() const;
};

}  // namespace arbook
