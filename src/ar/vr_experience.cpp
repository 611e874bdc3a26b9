/*
 * Ties two kinds of portal item to their page experiences and supplies the steps in which the
 * kinds differ. Awake fills the lists that Portals() filters on each call. A click runs HandOver
 * before TransitionToVR, so the values are stored before the scene loads.
 */
#include "ar/vr_experience.h"

#include "ar/particle_manager.h"
#include "platform/core/game_object.h"
#include "ar/vr_experience_lab.h"
#include "vr/scene_handoff.h"

namespace arbook {
namespace {

// Live entries only: a portal destroyed since creation is skipped.
template <class T>
std::vector<Ref<PortalItem>> LivePortals(const std::vector<Ref<T>>& items) {
    std::vector<Ref<PortalItem>> out;
    // Callers dereference each entry unchecked, so null ones must go. If none remain, turning the
    // experience on goes straight into VR.
    for (const auto& i : items)
        if (i) out.emplace_back(i);
    return out;
}

template <class Item, class Experience>
std::vector<Ref<Item>> CollectPortals(Experience& experience) {
    auto items = experience.gameObject()->template GetComponentsInChildren<Item>(true);
    for (auto& i : items) i->SetPageExperience(Ref<PageExperience>(&experience));
    return items;
}

}  // namespace

void VRExperience::Awake() { interactiveVR = CollectPortals<InteractiveVR>(*this); }

std::vector<Ref<PortalItem>> VRExperience::Portals() const { return LivePortals(interactiveVR); }

void InteractiveVR::OnCreate() { pageExperience = gameObject()->GetComponentInParent<VRExperience>(true); }

void InteractiveVR::HandOver() {
    // Without a clip, the one stored earlier stays.
    if (videoClip) SceneHandoff::Current().labVideo = videoClip;
}

void VRExperienceLab::Awake() { interactiveVRLab = CollectPortals<InteractiveVRLab>(*this); }

std::vector<Ref<PortalItem>> VRExperienceLab::Portals() const { return LivePortals(interactiveVRLab); }

void VRExperienceLab::BeforeDisconnect() {
    // Runs before the portal effect starts; an absent or already active manager is left alone.
    if (auto pm = ParticleManager::Instance; pm && !pm->gameObject()->activeSelf()) pm->gameObject()->SetActive(true);
}

void InteractiveVRLab::OnCreate() { pageExperience = gameObject()->GetComponentInParent<VRExperienceLab>(true); }

// Unlike the clip, this overwrites the stored data even when null.
void InteractiveVRLab::HandOver() { SceneHandoff::Current().labVRData = labVRData; }

}  // namespace arbook
