#pragma once
// Something with a colour that tweens and fades can drive (UI graphics, 3D text); the interface is the
// tween library's, so alpha and colour tweens find UI elements with GetComponent<IColorTarget>().
#include "platform/tweens/color_target.h"
