#pragma once
// The parachute jump: the canopies wear the child's last coloring capture, the jump's timeline plays, and
// at its end (or when the back button stops it) the scene leaves through the way back to the AR scene,
// destroying the capture. Midway the timeline may swap the interior for the exterior behind a fade.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/routines/routine.h"

namespace arbook {

class Renderer;
class TimelinePlayer;

class ParachuteManager : public Behaviour {
public:
    // ---- designer-set ----
    std::string arScene;
    std::vector<Ref<Renderer>> parachutes;
    std::string materialTextureName = "Base (RGB)";
    Ref<GameObject> interior;
    Ref<GameObject> exterior;
    Ref<TimelinePlayer> director;

    // Behind a fade: the interior off, the exterior on (called by the timeline or an animation event).
    void SwapModels();
    // The back button's action: the sound fades and the timeline stops, which ends the jump the usual way.
    void GoBack();

    void Start() override;

private:
    Routine StartScene();
    Routine Experience();
};

}  // namespace arbook
