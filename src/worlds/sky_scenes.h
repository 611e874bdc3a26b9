#pragma once
// The sky scenes: StarGaze and Starburst start the space ambience, turn the reticle on and lead straight back
// to the AR scene; ConstellationTrigger names a constellation and plays its narration when it is gazed at.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace arbook {

class ReticleInteraction;
class TextMesh;

// What both sky scene scripts do.
class SkySceneScript : public Behaviour {
public:
    std::string arScene;

    // The back button's action.
    void GoBack();

    void Start() override;

protected:
    virtual const char* ScriptName() const = 0;
};

class StarGaze : public SkySceneScript {
protected:
    const char* ScriptName() const override { return "StarGaze"; }
};

class Starburst : public SkySceneScript {
protected:
    const char* ScriptName() const override { return "Starburst"; }
};

class ConstellationTrigger : public Behaviour {
public:
    // The constellation chosen last; one of a scene left earlier counts as none.
    static inline Ref<ConstellationTrigger> prevConstellationTrigger;

    // ---- designer-set ----
    Ref<ReticleInteraction> reticleInteraction;
    Ref<TextMesh> labelText;
    std::string targetingAudio;
    float targetingCooldown = 3;  // kept for the scene data; not read

    // ---- recorded on creation ----
    Color defaultColor;
    Color transparentColor;

    // The label fades out and the narration stops (the next chosen constellation calls it).
    void FadeOut();

    void Awake() override;

    static void ResetStatics() { prevConstellationTrigger.Reset(); }

private:
    void Trigger();
    void FadeLabelTo(const Color& color, bool easeOut);
};

}  // namespace arbook
