/*
 * Passes a group's found and lost events on to ExperienceControl components, so that finding the
 * main page also ends tracking on the others; empty references and objects without a controller
 * are skipped.
 */
#include "effects/page_group_glue.h"

#include "ar/experience_control.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/log.h"

namespace arbook {

namespace {

// Returns null both for an empty reference and for an object without the component, so callers
// need a single check.
ExperienceControl* ControllerOf(const Ref<GameObject>& go) {
    if (!go) return nullptr;
    return go->GetComponent<ExperienceControl>().get();
}

}  // namespace

void animationControl::TargetFound() {
    if (auto* main = ControllerOf(scientistManager)) main->TrackingFound();
    for (const auto& other : otherManagers)
        if (auto* c = ControllerOf(other)) c->TrackingLost();
}

void animationControl::TargetLost() {
    if (auto* main = ControllerOf(scientistManager)) main->TrackingLost();
    if (managerController)
        if (auto m = managerController->GetComponent<managerControl>()) m->TargetLost();
}

void animationControl::OnApplicationFocus(bool focused) {
    Log::Info(std::string("Focus ") + (focused ? "True" : "False"));
    // Runs on gaining focus as well as on losing it.
    AudioToolkit::StopAll();
}

void managerControl::TargetLost() {
    const auto children = transform()->children();
    for (Transform* child : children)
        if (auto c = child->gameObject()->GetComponent<ExperienceControl>()) c->TrackingLost();
}

}  // namespace arbook
