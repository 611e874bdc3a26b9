#pragma once
// The common end of a VR scene's way out, once its screen is black: the way back to the full-screen view
// (StereoVRHelper::BackToMono, run on `owner`), then the AR scene `scene` loads ("Back from VR" in the log);
// and the VR back button that leads there.
#include <functional>
#include <string>

#include "platform/core/component.h"

namespace arbook {

void BackToScene(Behaviour& owner, const std::string& scene);
// The scene's fade out (or in), then `then`; at once in a scene without a fade.
void AfterFadeOut(std::function<void()> then);
void AfterFadeIn(std::function<void()> then);
// Shows the VR back button armed with `action` (a scene without one gets a warning naming `who`).
void ShowBackButton(const std::string& who, std::function<void()> action);
// The same for a scene script's own back action, which runs only while the script lives.
template <class T>
void ShowBackButton(T& script, void (T::*action)()) {
    Ref<T> self(&script);
    ShowBackButton(script.TypeName(), [self, action] {
        if (self) ((*self).*action)();
    });
}
// Hides the VR back button's object, if the scene has one.
void DeactivateVrBackButton();

}  // namespace arbook
