#pragma once
// What alpha and colour tweens drive: a component with a colour (UI images and texts implement it).
#include "platform/core/math.h"

namespace arbook {

class IColorTarget {
public:
    virtual ~IColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(const Color& color) = 0;
};

}  // namespace arbook
