/*
 * Publishes the pointer, the reticle and the pointable items to the type registry under string
 * names, then adds the gaze script action. Runtime state such as the current hover or the running
 * fill is not registered.
 */
#include "interaction/register_types.h"

#include "interaction/gaze_raycast.h"
#include "interaction/gaze_script_actions.h"
#include "interaction/gaze_reticle.h"
#include "interaction/interactive_item.h"
#include "interaction/reticle_interaction.h"
#include "platform/core/registry.h"
#include "platform/ui/image.h"

namespace arbook {

void RegisterInteractionTypes(Registry& r) {
    // Clicked is final, so this one entry serves every subclass; what differs between them runs
    // through ClickedBehavior.
    r.Class<InteractiveItem, Behaviour>("InteractiveItem").Method("Clicked", &InteractiveItem::Clicked);
    r.Class<GazeRaycast, Behaviour>("GazeRaycast")
        .Field("cameraTransform", &GazeRaycast::cameraTransform)
        .Field("layerMasks", &GazeRaycast::layerMasks)
        .Field("reticle", &GazeRaycast::reticle)
        .Field("dist", &GazeRaycast::dist)
        .Field("debug", &GazeRaycast::debug)
        .Field("debugSphere", &GazeRaycast::debugSphere);
    r.Class<GazeReticle, Behaviour>("GazeReticle")
        .Field("reticle", &GazeReticle::reticle)
        .Field("selectionIndicator", &GazeReticle::selectionIndicator)
        .Field("timeToComplete", &GazeReticle::timeToComplete)
        .Field("isOn", &GazeReticle::isOn)
        .Method("ToggleOnOff", &GazeReticle::ToggleOnOff)
        .Method("Reset", &GazeReticle::Reset);
    r.Class<ReticleInteraction, Behaviour>("ReticleInteraction")
        .Field("hideOnEndHovering", &ReticleInteraction::hideOnEndHovering)
        .Method("Clicked", &ReticleInteraction::Clicked);
    RegisterGazeScriptActions();
}

// The stored reticle is static and outlives any one scene; once it is cleared, the next instance()
// call searches again.
void ResetInteractionStatics() { GazeReticle::ResetStatics(); }

}  // namespace arbook
