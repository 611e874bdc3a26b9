/*
 * Holds the steps VR scene scripts share when they leave: fade, back button and the load of the
 * next scene. Each helper looks up the scene's single fade, button or stereo helper when called
 * and has a fallback for its absence, so a waiting callback still runs.
 */
#include "vr/leave_vr.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "vr/screen_fade.h"
#include "vr/stereo_vr_helper.h"
#include "vr/vr_back_button.h"

namespace arbook {

void BackToScene(Behaviour& owner, const std::string& scene) {
    // Captures the name by copy, because in mixed mode the load runs only after the countdown and
    // fade, long after this call has returned.
    auto load = [scene] {
        Log::Info("Back from VR: \"" + scene + "\"");
        Engine::Get().LoadScene(scene);
    };
    if (auto helper = StereoVRHelper::Instance) {
        owner.StartRoutine(helper->BackToMono(load));
    } else {
        Log::Warning(owner.TypeName() + ": the scene has no StereoVRHelper; loading \"" + scene + "\" at once");
        load();
    }
}

void AfterFadeOut(std::function<void()> then) {
    if (ScreenFade::Instance) ScreenFade::Instance->FadeOut(std::move(then));
    else if (then) then();
}

void AfterFadeIn(std::function<void()> then) {
    if (ScreenFade::Instance) ScreenFade::Instance->FadeIn(std::move(then));
    else if (then) then();
}

void ShowBackButton(const std::string& who, std::function<void()> action) {
    // A button that is already showing keeps its earlier action, and this one is dropped.
    if (auto button = VrBackButton::instance) button->ShowVRBackButton(std::move(action));
    else Log::Warning(who + ": the scene has no VR back button");
}

void DeactivateVrBackButton() {
    if (auto button = VrBackButton::instance) button->gameObject()->SetActive(false);
}

}  // namespace arbook
