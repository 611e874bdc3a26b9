#pragma once
// The controller of a timeline-driven VR scene: shows the VR back button, plays the scene's timeline (its
// voice-over), starts the scene over when the timeline has ended, and leads back to the AR scene.
#include <string>

#include "platform/core/component.h"
#include "platform/routines/routine.h"

namespace arbook {

class TimelinePlayer;

class VRManager : public Behaviour {
public:
    // ---- designer-set ----
    std::string arScene;     // the AR scene to go back to
    float timeBeforeVO = 0;  // seconds before the timeline starts
    float timeAfterVO = -1;  // seconds after it ends before the scene starts over; negative: never

    Ref<TimelinePlayer> director;  // the one on this object, taken before the first frame

    // The back button's action: sound and screen fade out, then the way back to the AR scene.
    void GoBack();

    void Start() override;

private:
    Routine StartScene();
    RoutineHandle loop_;
};

}  // namespace arbook
