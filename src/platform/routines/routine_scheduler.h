#pragma once
// The global routine scheduler: routines that belong to no component's lifetime.
// Not interchangeable with a behaviour's own routines: Kill and KillAll reach only the scheduler's routines,
// and a behaviour's StopRoutine only its own.
#include "platform/core/object.h"
#include "platform/routines/routine.h"

namespace arbook {

class RoutineScheduler {
public:
    // Runs a routine at once up to its first wait (frame step 5 resumes it). `owner` is the object it is
    // run for, or null for none: once the owner is dead the routine is dropped at its next wait and never
    // resumed, so no scene load can resume code of a destroyed object. A dead owner: not run at all.
    static RoutineHandle Run(Routine routine, Object* owner);
    template <class T>
    static RoutineHandle Run(Routine routine, const Ref<T>& owner) {
        return Run(std::move(routine), owner.Owner().get());
    }
    // Ends one routine of the scheduler; finished, empty and component handles are ignored.
    // A routine that kills itself (or all) goes on to its next wait and ends there.
    static void Kill(RoutineHandle handle);
    // Ends every routine the scheduler runs now (routines started afterwards run normally).
    static void KillAll();
    static bool IsRunning(RoutineHandle handle) { return handle.IsRunning(); }
    // Routines the scheduler runs now.
    static int Count();
};

}  // namespace arbook
