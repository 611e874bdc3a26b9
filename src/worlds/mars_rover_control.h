#pragma once
// The Mars scene's script: space ambience, then the narration; when the drive ends the scene starts over,
// or (with a negative timeAfterVO) returns to the AR scene. The back button leads back at any time.
#include <string>

#include "platform/core/component.h"
#include "platform/routines/routine.h"

namespace arbook {

class MarsRoverControl : public Behaviour {
public:
    // ---- designer-set ----
    std::string arScene;
    float timeBeforeVO = 0;   // seconds between the ambience and the narration
    float timeAfterVO = -1;   // seconds after the drive before starting over; negative: back to the AR scene
    float warningSeconds = 7;  // kept for the scene data; the flow does not read it

    // The end of the drive (bound in scene data, e.g. to the path mover's OnComplete).
    void OnComplete();
    // The back button's action.
    void GoBack();

    void Start() override;

private:
    Routine StartScene();
    static Routine Loop(Ref<MarsRoverControl> self);
    RoutineHandle loop_;
};

}  // namespace arbook
