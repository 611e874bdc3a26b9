/*
 * Keeps one gaze-operated back button per scene in front of the viewer. Awake finds the button as
 * the first child, a script shows it with an action, and while it shows Update turns this parent
 * toward the camera's heading. The camera is handed in from outside; until then the button does
 * not turn.
 */
#include "vr/vr_back_button.h"

#include "interaction/reticle_interaction.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/time.h"

namespace arbook {

void VrBackButton::Awake() {
    // A second instance destroys its own object and leaves the registered one in place.
    if (instance && instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    instance = Ref<VrBackButton>(this);
    if (transform()->childCount() == 0) {
        Log::Error("VrBackButton on \"" + gameObject()->name + "\" has no button child");
        return;
    }
    backButton = Ref<Transform>(transform()->GetChild(0));
    reticleInteraction = backButton->gameObject()->GetComponent<ReticleInteraction>();
    if (!reticleInteraction) Log::Error("VrBackButton: the button \"" + backButton->gameObject()->name + "\" has no ReticleInteraction");
}

void VrBackButton::OnDestroy() {
    if (instance.get() == this) instance.Reset();
}

void VrBackButton::ShowVRBackButton(std::function<void()> ClickAction) {
    // The first action stays armed until HideVRBackButton; a second call changes nothing.
    if (isShowing) {
        Log::Info("VrBackButton is already showing.");
        return;
    }
    isShowing = true;
    if (backButton) backButton->gameObject()->SetActive(true);
    if (reticleInteraction) reticleInteraction->SetClickAction(std::move(ClickAction));
}

void VrBackButton::HideVRBackButton() {
    isShowing = false;
    if (backButton) backButton->gameObject()->SetActive(false);
    if (reticleInteraction) reticleInteraction->ClearClickAction();
}

void VrBackButton::Update() {
    if (!isShowing) return;
    if (cameraTransform) {
        // Only the heading is followed: pitch is the designer's, roll none.
        const float heading = math::ToEuler(cameraTransform->rotation()).y;
        const Quat target = math::Euler(centerOffset, heading, 0);
        // Eases by smoothing times frame time, so the button trails a quick head turn.
        transform()->SetRotation(math::Lerp(transform()->rotation(), target, smoothing * Time::deltaTime));
    }
    // The offset is along the parent's forward axis, so turning the parent swings the button
    // around the viewer.
    if (backButton) backButton->SetLocalPosition({0, 0, distFromCam});
}

void VrBackButton::LateUpdate() {
    // Done after the Update calls, so that a camera moved there is followed within the same frame.
    if (followPosition && cameraTransform) transform()->SetPosition(cameraTransform->position());
}

}  // namespace arbook
