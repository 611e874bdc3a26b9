#pragma once
// UI images: a picture (sprite) tinted by the colour; a filled image shows only fillAmount of it.
#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"

namespace arbook {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
public:
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    bool fillClockwise = true;
    int fillOrigin = 0;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1 (NaN reads as 0).
    void SetFillAmount(float amount);

private:
    float fillAmount_ = 1;
};

// UI images of a texture (any kind: a 2D texture, a render texture, a camera texture).
class RawImage : public Graphic {
public:
    Ref<Texture> texture;
    Rect uvRect{0, 0, 1, 1};
};

}  // namespace arbook
