#pragma once
// Subsystems that the frame drives (routines, tweens, rendering) plug in here, so the core
// does not depend on them. Each hook maps to one step of Engine::Step.
#include "platform/core/service_order.h"

namespace arbook {

class Component;

class EngineService {
public:
    virtual ~EngineService() = default;
    virtual void SchedulerStep() {}        // step 5: global routines, then tweens (by order)
    virtual void ComponentRoutineStep() {} // step 6: routines run by components
    virtual void RenderStep() {}           // step 8: cameras render
    virtual void EndOfFrameStep() {}       // step 9, first: routines waiting for the end of the frame
    // A component stops getting calls: disabled, deactivated or destroyed.
    virtual void ComponentDisabled(Component&) {}
    // A component is dead (at Destroy time, not at the end of the frame).
    virtual void ComponentDestroyed(Component&) {}
    // The engine is reset (tests); drop all state.
    virtual void Reset() {}
};

}  // namespace arbook
