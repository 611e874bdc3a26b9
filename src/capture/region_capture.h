#pragma once
// The coloring-page capture. Until the capture itself is built here, only its hand-over value: the last
// capture of a colored page (8-bit RGBA), kept across scene loads; empty until a page is captured.
#include "platform/core/object.h"
#include "platform/render/texture.h"

namespace arbook {

class RegionCapture {
public:
    static inline Ref<Texture2D> savedTexture;
    static void ResetStatics() { savedTexture.Reset(); }
};

}  // namespace arbook
