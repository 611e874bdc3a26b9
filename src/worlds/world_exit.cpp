/*
 * Offers the steps of leaving a world separately, so that a caller can silence the sound, darken
 * the screen and pass the return to the AR scene as the fade's follow-up.
 */
#include "worlds/world_exit.h"

#include "platform/audio/audio_toolkit.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "vr/screen_fade.h"
#include "vr/stereo_vr_helper.h"
#include "vr/vr_back_button.h"

namespace arbook::worlds {

void AfterFadeOut(std::function<void()> then) {
    // An empty `then` is skipped when there is no fade.
    if (auto fade = ScreenFade::Instance) fade->FadeOut(std::move(then));
    else if (then) then();
}

void StopAllAudio(float fadeOut) {
    if (AudioToolkit::DoesInstanceExist()) AudioToolkit::StopAll(fadeOut);
}

void BackToArScene(Behaviour& runner, const std::string& arScene) {
    // Hidden first, so it cannot be pressed again while the way back runs.
    if (auto button = VrBackButton::instance) button->gameObject()->SetActive(false);
    // Holds its own copy of the name, since BackToMono's routine can call it after this function
    // has returned.
    auto load = [arScene] {
        Log::Info("Back from VR: \"" + arScene + "\"");
        Engine::Get().LoadScene(arScene);
    };
    if (auto helper = StereoVRHelper::Instance) {
        runner.StartRoutine(helper->BackToMono(load));
    } else {
        Log::Warning("\"" + runner.gameObject()->name + "\": the scene has no StereoVRHelper; loading \"" + arScene +
                     "\" at once");
        load();
    }
}

}  // namespace arbook::worlds
