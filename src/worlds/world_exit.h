#pragma once
// The pieces of the way out of a VR world that every world script shares: the screen going black, and the
// way back through the full-screen view to the AR scene.
#include <functional>
#include <string>

namespace arbook {

class Behaviour;

namespace worlds {

// The scene's screen fade goes out and then runs `then`; a scene without a fade runs it at once.
void AfterFadeOut(std::function<void()> then);
// Every sound fades out over `fadeOut` seconds (0: at once), when the audio toolkit is open.
void StopAllAudio(float fadeOut = 0);
// The VR back button's object goes off, then `BackToMono` runs on `runner` and loads `arScene` (log:
// `Back from VR: "<scene>"`). A scene without a StereoVRHelper loads it at once, with a warning.
void BackToArScene(Behaviour& runner, const std::string& arScene);

}  // namespace worlds
}  // namespace arbook
