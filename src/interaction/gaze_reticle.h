#pragma once
// The reticle at the centre of the view and the dwell click: an object hovered without pause for
// `timeToComplete` seconds fills the radial indicator and is clicked once.
#include "interaction/gaze_interaction.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace arbook {

class Image;

class GazeReticle : public Behaviour {
public:
    // The scene's reticle: the stored one, or (when empty or destroyed) the first found in the scene.
    static Ref<GazeReticle> instance();
    static inline Ref<GazeReticle> _instance;

    // ---- designer-set ----
    Ref<GameObject> reticle;
    Ref<Image> selectionIndicator;
    float timeToComplete = 2;
    bool isOn = true;

    // ---- state ----
    Ref<IGazeInteraction> gazeInteraction;
    // Clicked by the last completed dwell: no new fill until the hover ends or this is cleared.
    Ref<IGazeInteraction> previousGazeInteraction;
    bool isTweening = false;
    int controlTween = 0;

    // Shows or hides the reticle; the ray, hover and dwell go on either way.
    void ToggleOnOff(bool state);
    void Hovering(const Ref<IGazeInteraction>& hoveringObject);
    void EndHovering(const Ref<IGazeInteraction>& lastObject);
    void Reset();

    void Awake() override;

    static void ResetStatics() { _instance.Reset(); }

private:
    void StartFill();
    void CancelFill();
    void SetFill(float amount);
};

}  // namespace arbook
