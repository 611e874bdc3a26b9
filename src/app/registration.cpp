#include "app/registration.h"

#include "platform/core/diagnostics.h"
#include "platform/core/registry.h"
#include "platform/core/script_actions.h"
#include "platform/device/permissions.h"
#include "platform/physics/physics.h"
#include "platform/tracker/register_types.h"

namespace arbook::app {

void RegisterAllTypes() {
    Registry& r = Registry::Get();
    RegisterCoreTypes(r);
    RegisterDiagnosticTypes(r);
    RegisterCoreScriptActions();
    RegisterPhysicsTypes(r);
    RegisterPermissionTypes(r);
    RegisterTrackerTypes(r);
}

void ResetAllStatics() {
    ResetPhysicsStatics();
    ResetPermissionStatics();
    ResetTrackerStatics();
}

}  // namespace arbook::app
