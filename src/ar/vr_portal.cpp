#include "ar/vr_portal.h"

#include "accounts/record_progress.h"
#include "ar/ar_back_button_anchor.h"
#include "ar/particle_manager.h"
#include "interaction/gaze_reticle.h"
#include "platform/core/log.h"
#include "platform/tweens/tween.h"
#include "platform/ui/image.h"
#include "vr/countdown.h"
#include "ar/portal_sequence.h"

namespace arbook {
namespace {
void ReticleOff() {
    if (auto r = GazeReticle::instance()) r->ToggleOnOff(false);
}
}  // namespace

// ---- the experience ------------------------------------------------------------------------------

void PortalExperience::TurnOnExperienceBehavior() {
    auto portals = Portals();
    for (auto& p : portals) p->gameObject()->SetActive(true);
    if (portals.empty()) TransitionToVR();
}

void PortalExperience::TurnOffExperienceBehavior() {
    ReticleOff();
    for (auto& p : Portals()) p->gameObject()->SetActive(false);
}

void PortalExperience::TargetLostBehavior() {
    if (auto pm = ParticleManager::Instance) {
        Tween::Cancel(pm->gameObject());
        pm->DisconnectFromExperience();
    }
    for (auto& p : Portals()) p->TargetLost();
}

void PortalExperience::TransitionToVR() {
    BeforeDisconnect();
    Ref<PortalExperience> self(this);
    StartPortalEffect(gameObject()->name, [self] {
        if (!self) return;
        EnterWhenBlack(*self, {self->VRWarning, self->warningSeconds, self->justASec,
                               CountdownTexts(self->countDownGUI1, self->countDownGUI2)},
                       [self] {
                           if (self) LoadVrScene(self->vrScene, self->gameObject()->name, self->VRWarning);
                       });
    });
}

// ---- the item ------------------------------------------------------------------------------------

void PortalItem::TargetLost() { gameObject()->SetActive(false); }

void PortalItem::ClickedBehavior() {
    auto experience = pageExperience.As<PortalExperience>();
    if (!experience) {
        Log::Error("VR portal \"" + gameObject()->name + "\" belongs to no portal experience");
        return;
    }
    // The whole page goes off.
    for (auto& e : experience->gameObject()->GetComponents<PageExperience>()) e->TurnOffExperience();
    // The AR back button hides.
    if (auto anchor = ARBackButtonAnchor::Instance)
        if (auto image = anchor->gameObject()->GetComponentInChildren<Image>(true)) image->SetEnabled(false);
    // The portal hides, the experience learns its VR scene, and the hand-over values are written.
    gameObject()->SetActive(false);
    experience->vrScene = vrScene;
    HandOver();
    // The step is saved from the VR scene; a portal without a recorder has no step to stage.
    if (auto recorder = GetComponent<RecordProgress>()) recorder->SetFloaterProgress();
    else Log::Warning("VR portal \"" + gameObject()->name + "\" has no RecordProgress: no step is staged");
    // Into the VR scene.
    experience->TransitionToVR();
}

}  // namespace arbook
