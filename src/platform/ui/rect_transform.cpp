#include "platform/ui/rect_transform.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/device/screen.h"
#include "platform/ui/canvas.h"

namespace arbook {

Vec2 RectTransform::ParentSize() const {
    GameObject* go = gameObject();
    if (!go) return {0, 0};
    if (Transform* parent = go->transform()->parent())
        if (auto prt = parent->gameObject()->GetComponent<RectTransform>()) return prt->size();
    if (auto canvas = go->GetComponent<Canvas>(); canvas && canvas->renderMode != RenderMode::WorldSpace)
        return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    return {0, 0};
}

Vec2 RectTransform::size() const {
    GameObject* go = gameObject();
    // A screen-space root canvas is the screen.
    if (go && !(go->transform()->parent() && go->transform()->parent()->gameObject()->GetComponent<RectTransform>()))
        if (auto canvas = go->GetComponent<Canvas>(); canvas && canvas->renderMode != RenderMode::WorldSpace)
            return ParentSize();
    return ParentSize() * (anchorMax - anchorMin) + sizeDelta;
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float value) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    sizeDelta[i] = value - ParentSize()[i] * (anchorMax[i] - anchorMin[i]);
}

}  // namespace arbook
