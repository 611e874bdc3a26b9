/*
 * Carries out the steps that VR scene scripts share on entering, restarting and leaving. The
 * singletons for button, fade and stereo helper are looked up at each call, and a missing one
 * leads to a fallback, so a chain of steps still reaches its end. Leaving runs from
 * FadeOutToArScene through AfterFadeOut to BackToArScene, which loads the AR scene.
 */
#include "vr/vr_scene_steps.h"

#include "platform/audio/audio_toolkit.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/timeline/timeline_player.h"
#include "vr/screen_fade.h"
#include "vr/stereo_vr_helper.h"
#include "vr/vr_back_button.h"

namespace arbook::vr_scene {

void ShowBackButton(const std::string& who, std::function<void()> action) {
    if (auto button = VrBackButton::instance) button->ShowVRBackButton(std::move(action));
    else Log::Warning(who + ": the scene has no VR back button");
}

Routine RestartAfterTimeline(Ref<TimelinePlayer> director, std::function<float()> pause) {
    co_await NextFrame{};
    // A named wait: GCC 12 frees a capturing wait awaited as a temporary too early (docs/routines_and_tweens.md).
    While playing([director] { return director && director->isPlaying(); });
    co_await playing;
    // Read after the timeline has ended, so a value changed during play still counts: -1 ends the
    // routine here, 0 goes straight on to the fade.
    const float seconds = pause();
    if (seconds < 0) co_return;
    co_await Seconds(seconds);
    AfterFadeOut([] { Engine::Get().LoadScene(Engine::Get().ActiveSceneName()); });
}

void AfterFadeOut(std::function<void()> then) {
    if (auto fade = ScreenFade::Instance) fade->FadeOut(std::move(then));
    else if (then) then();
}

void AfterFadeIn(std::function<void()> then) {
    if (auto fade = ScreenFade::Instance) fade->FadeIn(std::move(then));
    else if (then) then();
}

void StopAllAudio(float fadeOut) {
    if (AudioToolkit::DoesInstanceExist()) AudioToolkit::StopAll(fadeOut);
}

void BackToArScene(Behaviour& runner, const std::string& arScene) {
    if (auto button = VrBackButton::instance) button->gameObject()->SetActive(false);
    // Holds its own copy of the scene name, because BackToMono may call it after the caller's
    // string is gone.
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

void FadeOutToArScene(const Ref<Behaviour>& runner, const std::string& arScene) {
    StopAllAudio(0.5f);
    // The script may be destroyed while the screen fades, so the Ref is tested again before it is
    // used as the runner.
    AfterFadeOut([runner, arScene] {
        StopAllAudio();
        if (runner) BackToArScene(*runner, arScene);
    });
}

}  // namespace arbook::vr_scene
