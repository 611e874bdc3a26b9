/*
 * Turns one physics ray per frame into hover and end-of-hover calls on the reticle. It compares
 * the object hit now with the one hit last, and isHovering makes sure an end is reported only for
 * a hover that began.
 */
#include "interaction/gaze_raycast.h"

#include "interaction/gaze_reticle.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"

namespace arbook {

void GazeRaycast::Update() {
    if (!cameraTransform) return;
    Ray ray{cameraTransform->position(), cameraTransform->forward()};
    RaycastHit hit;
    bool got = Physics::Raycast(ray, hit, dist, layerMasks);
    if (got) {
        currentObject = hit.collider->gameObject()->GetComponent<IGazeInteraction>();
        // Moving straight from A to B ends A's hover in the first frame on B, and B is hovered in
        // the next one.
        if (currentObject && currentObject == lastObject) {
            isHovering = true;
            if (reticle) reticle->Hovering(currentObject);
        } else if (isHovering) {
            isHovering = false;
            if (reticle) reticle->EndHovering(lastObject);
        }
        lastObject = currentObject;
    } else {
        // lastObject survives a miss, so coming back to the same object hovers it on the first
        // hit.
        currentObject.Reset();
        if (isHovering) {
            isHovering = false;
            if (reticle) reticle->EndHovering(lastObject);
        }
    }
    if (debug) ShowDebug(got, got ? hit.distance : dist);
}

void GazeRaycast::ShowDebug(bool hit, float distance) {
    if (!debugSphere) return;
    debugSphere->transform()->SetLocalPosition({0, 0, distance});
    if (auto renderer = debugSphere->GetComponent<Renderer>())
        if (auto m = renderer->material()) m->SetColor("_Color", hit ? Color::Green() : Color::Blue());
}

}  // namespace arbook
