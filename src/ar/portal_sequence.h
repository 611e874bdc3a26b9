#pragma once
// The way from an AR page into a VR scene, shared by the VR portals and the 360 video pages: the vortex
// sound and particle effect down to a black screen, then (in mixed mode) the headset warning and countdown,
// then the scene load.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/routines/routine.h"

namespace arbook {

class Text;

// "Vortex", the stereo-transition flag, the reticle off, the AR back button's anchor let go, and the
// particle manager's portal effect; `onBlack` runs once the screen is black. Without a particle manager
// with a transition effect (`who` names the page in the warning) the screen fades out plainly instead.
void StartPortalEffect(const std::string& who, std::function<void()> onBlack);

// What follows the black screen. Outside mixed mode `load` runs at once. In mixed mode `warning` shows,
// the fade lifts, `seconds` are counted down in `texts` (a routine on `owner`), the screen fades out and
// `load` runs.
struct HeadsetCountdown {
    Ref<GameObject> warning;
    float seconds = 7;
    Seconds step{1.0f};
    std::vector<Ref<Text>> texts;
};
void EnterWhenBlack(Behaviour& owner, HeadsetCountdown countdown, std::function<void()> load);

// Clears the stereo-transition flag and loads `scene`. A scene that cannot be loaded is an error (`who`
// names the page): the warning hides and the black lifts again, so the page can be used.
bool LoadVrScene(const std::string& scene, const std::string& who, const Ref<GameObject>& warning);

}  // namespace arbook
