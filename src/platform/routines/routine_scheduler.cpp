/*
 * Starts, ends and counts routines by forwarding to the one RoutineService with
 * RunnerKind::Scheduler; only Run has logic of its own, as it must first get a shared pointer to
 * the owner.
 */
#include "platform/routines/routine_scheduler.h"

#include "platform/core/log.h"
#include "platform/routines/routine_runner.h"

namespace arbook {

using detail::RoutineService;
using detail::RunnerKind;

RoutineHandle RoutineScheduler::Run(Routine routine, Object* owner) {
    std::shared_ptr<Object> keep;
    if (owner) {
        if (!owner->IsAlive()) return {};
        // For an owner that no shared_ptr manages, lock() gives null instead of throwing as
        // shared_from_this would, so the case can be reported below.
        keep = owner->weak_from_this().lock();
        if (!keep) {
            // Its life cannot be followed, so the routine could outlive it.
            Log::Error("Cannot run a routine for \"" + owner->name + "\": it is not an engine object");
            return {};
        }
    }
    return RoutineService::Get().Start(std::move(routine), RunnerKind::Scheduler, std::move(keep), nullptr);
}

void RoutineScheduler::Kill(RoutineHandle handle) {
    if (handle) RoutineService::Get().Stop(handle.id, RunnerKind::Scheduler, nullptr);
}

void RoutineScheduler::KillAll() { RoutineService::Get().StopAll(RunnerKind::Scheduler); }

int RoutineScheduler::Count() { return RoutineService::Get().CountRunning(RunnerKind::Scheduler); }

}  // namespace arbook
