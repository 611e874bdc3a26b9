#include "app/registration.h"

#include "platform/core/diagnostics.h"
#include "platform/core/registry.h"
#include "platform/core/script_actions.h"
#include "platform/physics/physics.h"

namespace arbook::app {

void RegisterAllTypes() {
    Registry& r = Registry::Get();
    RegisterCoreTypes(r);
    RegisterDiagnosticTypes(r);
    RegisterCoreScriptActions();
    RegisterPhysicsTypes(r);
}

void ResetAllStatics() { ResetPhysicsStatics(); }

}  // namespace arbook::app
