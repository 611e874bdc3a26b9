#pragma once
// The portal into the lab scene: its InteractiveVRLab items hand the chosen experiment's data over.
#include <vector>

#include "vr/lab_vr_data.h"
#include "ar/vr_portal.h"

namespace arbook {

class InteractiveVRLab;

class VRExperienceLab : public PortalExperience {
public:
    // Every InteractiveVRLab among this object's descendants, inactive ones too (collected on creation).
    std::vector<Ref<InteractiveVRLab>> interactiveVRLab;

    void Awake() override;

protected:
    std::vector<Ref<PortalItem>> Portals() const override;
    // The scene may keep the particle manager asleep until a lab portal needs it.
    void BeforeDisconnect() override;
};

class InteractiveVRLab : public PortalItem {
public:
    Ref<LabVRData> labVRData;

protected:
    void OnCreate() override;
    void HandOver() override;
};

}  // namespace arbook
