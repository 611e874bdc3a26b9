#include "worlds/register_types.h"

#include "platform/core/registry.h"
#include "worlds/cave_vr.h"
#include "worlds/earth_vr.h"
#include "worlds/safari_vr.h"
#include "worlds/save_staged_step.h"

namespace arbook {

void RegisterWorldsTypes(Registry& r) {
    r.Class<SaveStagedStep, Behaviour>("SaveStagedStep").Method("TriggerSave", &SaveStagedStep::TriggerSave);
    RegisterSafariVRTypes(r);
    RegisterCaveVRTypes(r);
    RegisterEarthVRTypes(r);
}

void ResetWorldsStatics() { ResetSafariVRStatics(); }

}  // namespace arbook
