#pragma once
// The common end of a VR scene's way out, once its screen is black: the way back to the full-screen view
// (StereoVRHelper::BackToMono, run on `owner`), then the AR scene `scene` loads ("Back from VR" in the log).
#include <functional>
#include <string>

#include "platform/core/component.h"

namespace arbook {

void BackToScene(Behaviour& owner, const std::string& scene);
// The scene's fade out (or in), then `then`; at once in a scene without a fade.
void AfterFadeOut(std::function<void()> then);
void AfterFadeIn(std::function<void()> then);
// Hides the VR back button's object, if the scene has one.
void DeactivateVrBackButton();

}  // namespace arbook
