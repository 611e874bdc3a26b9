/*
 * Leads out of a space world, either straight to a scene or through the switch back to mono. Both
 * fading routes silence the sound, wait for the screen and end in LoadBackScene.
 * StopAndGoBackToMono is the second half of the mono route and can also be called alone, without a
 * fade.
 */
#include "worlds/space_world_exits.h"

#include "platform/audio/audio_toolkit.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "vr/screen_fade.h"
#include "vr/stereo_vr_helper.h"
#include "vr/vr_back_button.h"

namespace arbook::space_worlds {

void ShowBackButton(const std::string& script, std::function<void()> action) {
    if (auto button = VrBackButton::instance) button->ShowVRBackButton(std::move(action));
    else Log::Warning(script + ": the scene has no VR back button");
}

void AfterFadeOut(std::function<void()> then) {
    // `then` must hold a function: without a fade it is called right here, before this returns.
    if (ScreenFade::Instance) ScreenFade::Instance->FadeOut(std::move(then));
    else then();
}

void LoadBackScene(const std::string& scene) {
    Log::Info("Back from VR: \"" + scene + "\"");
    Engine::Get().LoadScene(scene);
}

void LeaveStraightTo(const std::string& scene) {
    if (AudioToolkit::DoesInstanceExist()) AudioToolkit::StopAll(0.5f);
    // The name is captured by value because the fade can outlast the caller's string.
    AfterFadeOut([scene] { LoadBackScene(scene); });
}

void StopAndGoBackToMono(Behaviour& runner, const std::string& scene) {
    if (AudioToolkit::DoesInstanceExist()) AudioToolkit::StopAll();
    if (auto button = VrBackButton::instance) button->gameObject()->SetActive(false);
    auto load = [scene] { LoadBackScene(scene); };
    // The routine needs an active, enabled runner; otherwise the scene loads directly, so the exit
    // still completes.
    if (auto helper = StereoVRHelper::Instance; helper && runner.isActiveAndEnabled()) {
        runner.StartRoutine(helper->BackToMono(load));
    } else {
        Log::Warning("The scene has no StereoVRHelper; loading \"" + scene + "\" at once");
        load();
    }
}

void LeaveThroughMono(Behaviour& runner, const std::string& scene) {
    if (AudioToolkit::DoesInstanceExist()) AudioToolkit::StopAll(0.5f);
    Ref<Behaviour> self(&runner);
    AfterFadeOut([self, scene] {
        // If the runner is gone when the fade ends, nothing more happens.
        if (self) StopAndGoBackToMono(*self, scene);
    });
}

}  // namespace arbook::space_worlds
