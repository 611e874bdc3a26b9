#pragma once
// Animator: a small state machine over a controller's states, driven by triggers and clip ends.
//
// It enters the controller's default state when enabled (again from the default state, triggers cleared,
// after it was disabled: disabling it stops it driving anything). SetTrigger is taken on the next frame
// step: a transition from the current state (or from any state) with that trigger moves to its state at
// once, time 0, and consumes the trigger; a trigger nothing uses stays set. At the end of a state's clip an
// "atEnd" transition moves on; otherwise a looping clip starts over and a clip that does not loop holds
// at its end. The current clip's events call methods by name on the animator's object.
// After each step the current state's clip moves the object's transforms at its time (see AnimationPose);
// a state without a clip, or a disabled animator, leaves them where they are.
#include <cstdint>
#include <set>
#include <string>

#include "platform/animation/animation_pose.h"
#include "platform/animation/animator_controller.h"
#include "platform/core/component.h"

namespace arbook {

class Animator : public Behaviour {
public:
    Ref<AnimatorController> controller;

    // Unknown triggers (no transition uses them) log a warning and are not kept.
    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    bool IsTriggerSet(const std::string& trigger) const { return triggers_.count(trigger) > 0; }
    // Jump to a state at once (time 0); false with a warning for an unknown state.
    bool Play(const std::string& state);
    // The current state's name ("" without a controller) and seconds in it.
    std::string currentState() const;
    double stateTime() const { return time_; }
    // The current state's clip name ("" when it has none).
    std::string currentClip() const;
    bool IsInState(const std::string& state) const { return currentState() == state; }

    void OnEnable() override;
    void OnDisable() override;

    // The animation service's per-frame step.
    void Advance(float dt);

private:
    void Step(float dt);
    void EnsureEntered();
    void Enter(int state);
    bool RunEvents(double upTo);

    const AnimatorController* entered_ = nullptr;  // the controller whose default state was entered
    int state_ = -1;
    double time_ = 0;
    std::size_t nextEvent_ = 0;
    int startFrame_ = -1;
    std::uint64_t run_ = 0;
    std::set<std::string> triggers_;
    AnimationPose pose_;
};

}  // namespace arbook
