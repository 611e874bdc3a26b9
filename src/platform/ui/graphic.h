#pragma once
// The base of visible UI elements: a colour and whether pointer hits land on it.
#include "platform/core/component.h"
#include "platform/ui/color_target.h"
#include "platform/ui/rect_transform.h"

namespace arbook {

class Graphic : public Behaviour, public IColorTarget {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    Color GetColor() const override { return color; }
    void SetColor(const Color& c) override { color = c; }
    // The rectangle on this element's object, if any.
    Ref<RectTransform> rectTransform() const { return GetComponent<RectTransform>(); }
};

}  // namespace arbook
