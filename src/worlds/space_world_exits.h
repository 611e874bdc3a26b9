#pragma once
// The pieces the space worlds' scene scripts share: arming the VR back button, and the two ways out of a
// world (straight to a scene behind the fade, or through the way back to the full-screen view).
#include <functional>
#include <string>

#include "platform/core/component.h"

namespace arbook::space_worlds {

// Shows the scene's VR back button armed with `action`; a scene without one is told in a warning.
void ShowBackButton(const std::string& script, std::function<void()> action);

// The same with the script's own GoBack as the action (nothing once the script is gone).
template <class Script>
void ShowBackButtonFor(Script& script, const std::string& name) {
    Ref<Script> self(&script);
    ShowBackButton(name, [self] {
        if (self) self->GoBack();
    });
}

// Fades the screen out (at once without a fade) and then runs `then`.
void AfterFadeOut(std::function<void()> then);

// Loads `scene`, saying so in the log.
void LoadBackScene(const std::string& scene);

// All sound fades out over half a second and the screen fades out; then `scene` loads.
void LeaveStraightTo(const std::string& scene);

// All sound fades out over half a second and the screen fades out; then every sound stops, the back button
// goes off and the way back to the full-screen view runs on `runner`, ending with `scene` loaded.
void LeaveThroughMono(Behaviour& runner, const std::string& scene);

// Every sound stops at once, the back button goes off, and the way back runs on `runner` to `scene`.
void StopAndGoBackToMono(Behaviour& runner, const std::string& scene);

}  // namespace arbook::space_worlds
