#pragma once
// The steps that the VR scene scripts share: arming the back button, starting the scene over after its
// timeline, and the way out (the screen going black, the sound off, BackToMono, the AR scene).
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/routines/routine.h"

namespace arbook {

class Behaviour;
class TimelinePlayer;

namespace vr_scene {

// Shows the scene's VR back button armed with `action`; a scene without one logs a warning naming `who`.
void ShowBackButton(const std::string& who, std::function<void()> action);
// The same for a scene script's own back action, which runs only while the script lives.
template <class T>
void ShowBackButton(T& script, void (T::*action)()) {
    Ref<T> self(&script);
    ShowBackButton(script.TypeName(), [self, action] {
        if (self) ((*self).*action)();
    });
}
// Waits a frame, then while `director` plays; then, unless `pause()` (read at that moment) is negative,
// waits that long and fades out into the same scene again. Run it on the routine scheduler, owned by the
// scene's script, so that it goes with the scene.
Routine RestartAfterTimeline(Ref<TimelinePlayer> director, std::function<float()> pause);
// The scene's screen fade goes out (or in) and then runs `then`; a scene without a fade runs it at once.
void AfterFadeOut(std::function<void()> then);
void AfterFadeIn(std::function<void()> then);
// Every sound fades out over `fadeOut` seconds (0: at once), when the audio toolkit is open.
void StopAllAudio(float fadeOut = 0);
// The VR back button's object goes off, then BackToMono runs on `runner` and loads `arScene` (log:
// `Back from VR: "<scene>"`). A scene without a StereoVRHelper loads it at once, with a warning.
void BackToArScene(Behaviour& runner, const std::string& arScene);
// The usual back action: the sound fades out with the screen, then all sound stops and BackToArScene.
void FadeOutToArScene(const Ref<Behaviour>& runner, const std::string& arScene);

}  // namespace vr_scene
}  // namespace arbook
