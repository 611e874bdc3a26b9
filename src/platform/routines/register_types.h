#pragma once
// Registration and reset of the routine runners (platform/routines).
namespace arbook {

class Registry;

// Adds the routine service to the engine (frame steps 5, 6 and 9). No component classes.
void RegisterRoutineTypes(Registry& registry);
// Ends every routine of both runners and every pending delayed call (Engine::Reset does the same).
void ResetRoutineStatics();

}  // namespace arbook
