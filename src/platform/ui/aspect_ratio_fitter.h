#pragma once
// Keeps its rectangle at an aspect ratio (width / height), applied when set, when enabled and after
// every frame's updates (the parent may have changed).
//   WidthControlsHeight: height = width / ratio       HeightControlsWidth: width = height * ratio
//   FitInParent: the largest such rectangle inside the parent, centred
//   EnvelopeParent: the smallest such rectangle covering the parent, centred
// The ratio is kept within 0.001..1000; a ratio that is not a number is ignored.
#include "platform/core/component.h"

namespace arbook {

enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

class AspectRatioFitter : public Behaviour {
public:
    AspectMode aspectMode() const { return mode_; }
    void SetAspectMode(AspectMode mode);
    float aspectRatio() const { return ratio_; }
    void SetAspectRatio(float ratio);
    // Lay the rectangle out now.
    void Apply();

    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    AspectMode mode_ = AspectMode::None;
    float ratio_ = 1;
};

}  // namespace arbook
