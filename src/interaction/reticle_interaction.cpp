/*
 * Turns the gaze reticle on while the object is hovered and runs the click action if one is set;
 * with hideOnEndHovering, starting and the end of hovering turn it off.
 */
#include "interaction/reticle_interaction.h"

#include "interaction/gaze_reticle.h"

namespace arbook {

void ReticleInteraction::Hovering() {
    if (auto r = GazeReticle::instance()) r->ToggleOnOff(true);
}

void ReticleInteraction::EndHovering() {
    if (auto r = GazeReticle::instance(); r && hideOnEndHovering) r->ToggleOnOff(false);
}

void ReticleInteraction::Clicked() {
    if (ClickAction) ClickAction();
}

void ReticleInteraction::Start() {
    if (auto r = GazeReticle::instance(); r && hideOnEndHovering) r->ToggleOnOff(false);
}

}  // namespace arbook
