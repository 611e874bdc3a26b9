#pragma once
// A mask: the UI elements below its object are drawn only inside its rectangle. The mask's own image (a
// Graphic on the same object) is drawn too unless showMaskGraphic is off.
#include "platform/core/component.h"

namespace arbook {

class Mask : public Behaviour {
public:
    bool showMaskGraphic = true;
};

}  // namespace arbook
