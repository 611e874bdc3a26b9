/*
 * Works out UI rectangle sizes on demand. size() climbs the parent rectangles by recursion up to
 * the first object whose direct parent has none; there a screen-space canvas gives the screen size
 * and anything else its sizeDelta. Nothing is cached, so a changed ancestor shows at the next
 * call.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/screen.h"
#include "platform/ui/canvas.h"

namespace arbook {

namespace {
Ref<RectTransform> ParentRect(const GameObject& go) {
    Transform* parent = go.transform()->parent();
    return parent ? parent->gameObject()->GetComponent<RectTransform>() : Ref<RectTransform>();
}
bool IsScreenCanvas(const GameObject& go) {
    auto canvas = go.GetComponent<Canvas>();
    return canvas && canvas->renderMode != RenderMode::WorldSpace;
}
Vec2 ScreenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }
}  // namespace

Vec2 RectTransform::ParentSize() const {
    GameObject* go = gameObject();
    if (!go) return {0, 0};
    if (auto prt = ParentRect(*go)) return prt->size();
    return IsScreenCanvas(*go) ? ScreenSize() : Vec2(0, 0);
}

Vec2 RectTransform::size() const {
    GameObject* go = gameObject();
    if (!go) return sizeDelta;  // nothing to stretch with
    auto prt = ParentRect(*go);
    // A screen-space root canvas is the screen.
    if (!prt && IsScreenCanvas(*go)) return ScreenSize();
    // In a parent 800 wide, anchors 0.25 and 0.75 with sizeDelta 20 give 400 + 20 = 420.
    return (prt ? prt->size() : Vec2(0, 0)) * (anchorMax - anchorMin) + sizeDelta;
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float value) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    // This is size() solved for sizeDelta: a width of 300 in a parent 800 wide with anchors 0 and
    // 1 stores -500.
    sizeDelta[i] = value - ParentSize()[i] * (anchorMax[i] - anchorMin[i]);
}

}  // namespace arbook
