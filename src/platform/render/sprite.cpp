/*
 * Builds a sprite named after its texture; a rect without positive width and height becomes the
 * whole texture, so one of 64 x 32 gives 0, 0, 64, 32.
 */
#include "platform/render/sprite.h"

namespace arbook {

Ref<Sprite> Sprite::Create(const Ref<Texture>& texture, Rect rect, Vec2 pivot, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture = texture;
    if ((rect.width <= 0 || rect.height <= 0) && texture.get())
        rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    if (texture.get()) s->name = texture->name;
    return Ref<Sprite>(s.get());
}

}  // namespace arbook
