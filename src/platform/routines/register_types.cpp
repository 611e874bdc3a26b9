/*
 * The first Get creates the service and adds it to the engine; resetting empties it.
 */
#include "platform/routines/register_types.h"

#include "platform/routines/routine_runner.h"

namespace arbook {

void RegisterRoutineTypes(Registry&) { detail::RoutineService::Get(); }

void ResetRoutineStatics() { detail::RoutineService::Get().Clear(); }

}  // namespace arbook
