#pragma once
// Something with a colour that tweens and fades can drive (UI graphics, 3D text).
// Found on an object with GetComponent<IColorTarget>().
#include "platform/core/math.h"

namespace arbook {

class IColorTarget {
public:
    virtual ~IColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(const Color& c) = 0;
};

}  // namespace arbook
