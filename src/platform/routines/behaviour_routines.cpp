// The routine and delayed-call members of Behaviour (declared in platform/core/component.h).
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/routines/routine.h"
#include "platform/routines/routine_runner.h"

namespace arbook {

using detail::RoutineService;
using detail::RunnerKind;

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!isActiveAndEnabled()) {
        Log::Error("Cannot start a routine on " + detail::Describe(*this, "a behaviour") +
                   ": it is not active and enabled");
        return {};  // the routine is freed unrun
    }
    // The strong reference becomes the task's owner and keeps this component's memory until the
    // routine is dropped, while the raw pointer is the key for stopping by component. The routine
    // has already run to its first wait, or to its end, when this returns.
    return RoutineService::Get().Start(std::move(routine), RunnerKind::Component, weak_from_this().lock(), this);
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    // Passing this component makes the service ignore handles of scheduler routines and of other
    // behaviours. An id of 0 names no routine and is skipped.
    if (handle) RoutineService::Get().Stop(handle.id, RunnerKind::Component, this);
}

void Behaviour::StopAllRoutines() { RoutineService::Get().StopAllOf(*this); }

void Behaviour::Invoke(const std::string& method, float delaySeconds) {
    RoutineService::Get().Invoke(*this, method, delaySeconds);
}

// A null name matches every pending call of this component; the overload below matches one name.
void Behaviour::CancelInvoke() { RoutineService::Get().CancelInvoke(*this, nullptr); }

void Behaviour::CancelInvoke(const std::string& method) { RoutineService::Get().CancelInvoke(*this, &method); }

bool Behaviour::IsInvoking() const { return RoutineService::Get().IsInvoking(*this, nullptr); }

bool Behaviour::IsInvoking(const std::string& method) const { return RoutineService::Get().IsInvoking(*this, &method); }

}  // namespace arbook
