#pragma once
// A picture for UI images: a texture and the rectangle of it that is shown.
#include "platform/core/asset.h"
#include "platform/core/math.h"
#include "platform/render/rect.h"
#include "platform/render/texture.h"

namespace arbook {

class Sprite : public Asset {
public:
    Ref<Texture> texture;
    Rect rect;               // in pixels of the texture
    Vec2 pivot{0.5f, 0.5f};  // normalised within rect
    float pixelsPerUnit = 100;

    // A sprite of the whole texture when rect has no size.
    static Ref<Sprite> Create(const Ref<Texture>& texture, Rect rect = {}, Vec2 pivot = {0.5f, 0.5f},
                              float pixelsPerUnit = 100);
};

}  // namespace arbook
