#pragma once
// The moon walk scene's script: space ambience, the reticle on, the narration after timeBeforeVO; the scene
// ends only through the back button, which goes straight back to the AR scene.
#include <string>

#include "platform/core/component.h"
#include "platform/routines/routine.h"

namespace arbook {

class MoonWalk : public Behaviour {
public:
    // ---- designer-set ----
    std::string arScene;
    float timeBeforeVO = 0;

    // The back button's action.
    void GoBack();

    void Start() override;

private:
    Routine StartScene();
};

}  // namespace arbook
