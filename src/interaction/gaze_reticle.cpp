/*
 * Runs the dwell timer as a tween that fills the indicator and clicks the object when it
 * completes. Hovering is expected on every frame the pointer rests on an object, and EndHovering
 * once when it leaves, which stops the fill and allows the same object to be clicked again.
 */
#include "interaction/gaze_reticle.h"

#include "platform/core/engine.h"
#include "platform/tweens/tween.h"
#include "platform/ui/image.h"

namespace arbook {

Ref<GazeReticle> GazeReticle::instance() {
    if (!_instance) _instance = Engine::Get().FindObjectOfType<GazeReticle>();
    return _instance;
}

void GazeReticle::Awake() {
    if (reticle) reticle->SetActive(isOn);
}

void GazeReticle::ToggleOnOff(bool state) {
    isOn = state;
    if (reticle) reticle->SetActive(state);
}

void GazeReticle::Hovering(const Ref<IGazeInteraction>& hoveringObject) {
    gazeInteraction = hoveringObject;
    if (!hoveringObject) return;
    hoveringObject->Hovering();
    if (!hoveringObject->IsTriggered() && !(hoveringObject == previousGazeInteraction)) StartFill();
}

void GazeReticle::StartFill() {
    // Hovering gets here on every frame of a dwell, so a running fill must be left alone or it
    // would never complete.
    if (isTweening) return;
    isTweening = true;
    controlTween = Tween::Value(gameObject(), 0.0f, 1.0f, timeToComplete, [this](float v) { SetFill(v); })
                       .SetOnComplete([this] {
                           // Stored before the click, so a click handler that calls Reset leaves
                           // it empty and a new dwell can begin.
                           previousGazeInteraction = gazeInteraction;
                           if (gazeInteraction) gazeInteraction->Clicked();
                           CancelFill();
                       })
                       .id;
}

void GazeReticle::CancelFill() {
    if (!isTweening) return;
    isTweening = false;
    // Cancels by object, so other tweens on the reticle's object stop as well.
    Tween::Cancel(gameObject());
    SetFill(0);
}

void GazeReticle::EndHovering(const Ref<IGazeInteraction>& lastObject) {
    if (lastObject) lastObject->EndHovering();
    CancelFill();
    gazeInteraction.Reset();
    previousGazeInteraction.Reset();
}

void GazeReticle::Reset() {
    gazeInteraction.Reset();
    previousGazeInteraction.Reset();
}

void GazeReticle::SetFill(float amount) {
    if (selectionIndicator) selectionIndicator->SetFillAmount(amount);
}

}  // namespace arbook
