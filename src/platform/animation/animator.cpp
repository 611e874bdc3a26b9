/*
 * Runs a component's state machine one frame at a time. Each step first makes sure the assigned
 * controller has been entered, then takes at most one triggered transition, or else moves time on,
 * sends the clip's events and deals with the clip's end. The pose is applied after that, from
 * whatever state the step left behind. Event handlers can change the animator while it is
 * stepping, so the code checks its state again after each one.
 */
#include "platform/animation/animator.h"

#include "platform/animation/animation_service.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace arbook {

void Animator::EnsureEntered() {
    if (!controller) {
        entered_ = nullptr;
        state_ = -1;
        return;
    }
    // The same controller keeps its current state, so this can be called before every use.
    if (entered_ == controller.get()) return;
    if (entered_) pose_.Clear();  // another controller: other clips, other rest values
    entered_ = controller.get();
    triggers_.clear();
    Enter(controller->defaultState);
}

void Animator::Enter(int state) {
    state_ = state;
    time_ = 0;
    nextEvent_ = 0;
    startFrame_ = Time::frameCount;
    // Counts entries, so that RunEvents notices a handler re-entering the same state, where the
    // index alone would look unchanged.
    ++run_;
}

void Animator::SetTrigger(const std::string& trigger) {
    // Entering a controller clears the triggers, so it has to happen before the insert; otherwise
    // the next step could wipe the new trigger.
    EnsureEntered();
    if (!controller || !controller->HasTrigger(trigger)) {
        Log::Warning("Animator on \"" + (gameObject() ? gameObject()->name : std::string("?")) + "\" has no trigger \"" +
                     trigger + "\"");
        return;
    }
    triggers_.insert(trigger);
}

void Animator::ResetTrigger(const std::string& trigger) { triggers_.erase(trigger); }

bool Animator::Play(const std::string& state) {
    EnsureEntered();
    int index = controller ? controller->FindState(state) : -1;
    if (index < 0) {
        Log::Warning("Animator on \"" + (gameObject() ? gameObject()->name : std::string("?")) + "\" has no state \"" +
                     state + "\"");
        return false;
    }
    Enter(index);
    return true;
}

std::string Animator::currentState() const {
    // Until the assigned controller is entered, the answer is its default state, the one it would
    // start in.
    if (!controller || entered_ != controller.get() || state_ < 0) return controller ? controller->states[controller->defaultState].name : "";
    return controller->states[static_cast<std::size_t>(state_)].name;
}

std::string Animator::currentClip() const {
    if (!controller) return "";
    const int state = entered_ == controller.get() && state_ >= 0 ? state_ : controller->defaultState;
    const auto& clip = controller->states[static_cast<std::size_t>(state)].clip;
    return clip ? clip->name : "";
}

void Animator::OnEnable() {
    AnimatorService::Track(*this);
    EnsureEntered();
}

void Animator::OnDisable() {
    // Enabled again, it starts over from the default state.
    entered_ = nullptr;
    state_ = -1;
    triggers_.clear();
}

bool Animator::RunEvents(double upTo) {
    const Ref<AnimationClip> clip = controller->states[static_cast<std::size_t>(state_)].clip;
    if (!clip) return true;
    const std::uint64_t run = run_;
    // Stops at the first event later than upTo, so it relies on the clip's events being in rising
    // time order.
    while (nextEvent_ < clip->events.size() && clip->events[nextEvent_].time <= upTo + Time::kEpsilon) {
        // The index moves on before the handler runs, so a handler that calls Play leaves it at
        // the 0 set by Enter.
        const AnimationEvent& e = clip->events[nextEvent_++];
        SendAnimationEvent(*gameObject(), e, clip->name);
        // False tells Step to stop at once, because the state and time it was working with no
        // longer hold.
        if (!IsAlive() || !isActiveAndEnabled() || run != run_ || entered_ != controller.get()) return false;
    }
    return true;
}

void Animator::Advance(float dt) {
    Step(dt);
    // Checked again because an event sent during Step may have destroyed or disabled the animator,
    // or swapped its controller.
    if (!IsAlive() || !isActiveAndEnabled() || !controller || entered_ != controller.get() || state_ < 0) return;
    const Ref<AnimationClip> clip = controller->states[static_cast<std::size_t>(state_)].clip;
    if (!clip) return;
    pose_.Add(*transform(), clip, std::min(time_, clip->length), 1);
    pose_.Apply();
}

void Animator::Step(float dt) {
    EnsureEntered();
    if (!controller || state_ < 0) return;
    // Triggers first: a transition taken now starts its state from the next frame.
    for (const auto& t : controller->transitions) {
        if (t.trigger.empty() || (t.from >= 0 && t.from != state_) || !triggers_.count(t.trigger)) continue;
        // Only this trigger is used up; others stay set for later frames. When several transitions
        // match, the first in the controller's list wins.
        triggers_.erase(t.trigger);
        Enter(t.to);
        return;
    }
    // A state entered this frame stays at time 0, so it does not receive a frame time that passed
    // before it began.
    if (startFrame_ == Time::frameCount) return;
    time_ += dt;
    // One round per pass through the clip. With a looping clip of 0.5 s, no at-end transition and
    // time_ at 1.2, the rounds leave 0.7 and then 0.2, sending the events of each pass.
    while (true) {
        const Ref<AnimationClip> clip = controller->states[static_cast<std::size_t>(state_)].clip;
        if (!clip) return;
        const double length = clip->length;
        if (!RunEvents(std::min(time_, length))) return;
        if (time_ < length - Time::kEpsilon) return;
        bool moved = false;
        // An at-end transition needs the exact state index, so one with from -1 is not taken here.
        // Time beyond the clip's end is dropped by Enter.
        for (const auto& t : controller->transitions)
            if (t.trigger.empty() && t.from == state_) {
                Enter(t.to);
                moved = true;
                break;
            }
        if (moved) return;
        // Without the length check, a looping clip of zero length would subtract nothing and never
        // leave the loop.
        if (clip->loop && length > Time::kEpsilon) {
            time_ -= length;
            nextEvent_ = 0;
            continue;
        }
        // nextEvent_ is not reset, so a held clip does not send its events again on later frames.
        time_ = length;  // holds at its end
        return;
    }
}

}  // namespace arbook
