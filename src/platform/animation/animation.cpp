/*
 * Keeps one playback state per clip name, created when the name is first played or looked up, and
 * steps the enabled ones by frame time. Play and CrossFade set up times, weights and fade rates
 * and register the component with AnimationService. Advance then moves weight and time, fires the
 * events passed, wraps or ends the clip, and lets Pose hand the samples to AnimationPose. Event
 * methods may call back into this class, so the step works with indexes and run counters rather
 * than held references.
 */
#include "platform/animation/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animation_service.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace arbook {

Ref<AnimationClip> Animation::GetClip(const std::string& name) const {
    if (clip && clip->name == name) return clip;
    for (const auto& c : clips)
        if (c && c->name == name) return c;
    return {};
}

// The pointer goes into states_, so adding a state for another name can leave it dangling: use it
// before that happens.
AnimationState* Animation::FindOrAdd(const std::string& name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    Ref<AnimationClip> c = GetClip(name);
    if (!c) {
        Log::Warning("Animation clip \"" + name + "\" is not on \"" + (gameObject() ? gameObject()->name : "?") + "\"");
        return nullptr;
    }
    AnimationState s;
    s.clip = c;
    s.name = name;
    states_.push_back(std::move(s));
    return &states_.back();
}

const AnimationState* Animation::GetState(const std::string& name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    // GetClip is asked first so that an unknown name gives null without FindOrAdd's warning.
    return GetClip(name) ? FindOrAdd(name) : nullptr;
}

void Animation::Restart(AnimationState& s, float weight) {
    s.enabled = true;
    s.time = 0;
    s.weight = weight;
    s.nextEvent = 0;
    s.startFrame = Time::frameCount;
    // A RunEvents loop that is under way compares this counter to learn that its state started
    // over.
    ++s.run;
    AnimationService::Track(*this);
}

void Animation::Halt(AnimationState& s) {
    s.enabled = false;
    s.weight = s.targetWeight = s.fadeRate = 0;
    s.time = 0;
    s.nextEvent = 0;
    ++s.run;
}

bool Animation::Play() {
    if (!clip) return false;
    return Play(clip->name);
}

bool Animation::Play(const std::string& name) {
    AnimationState* target = FindOrAdd(name);
    if (!target) return false;
    for (auto& s : states_)
        if (&s != target) Halt(s);
    Restart(*target, 1);
    target->targetWeight = 1;
    target->fadeRate = 0;
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength) {
    if (fadeLength <= 0) {
        Play(name);
        return;
    }
    AnimationState* target = FindOrAdd(name);
    if (!target) return;
    if (!target->enabled) Restart(*target, 0);
    target->targetWeight = 1;
    // The rate covers only the weight still missing: from 0.4 with a 0.3 s fade it is 0.6 / 0.3 =
    // 2 per second, so the rise still takes the full 0.3 s.
    target->fadeRate = (1 - target->weight) / fadeLength;
    for (auto& s : states_) {
        if (&s == target || !s.enabled) continue;
        s.targetWeight = 0;
        s.fadeRate = s.weight / fadeLength;
    }
    AnimationService::Track(*this);
}

void Animation::Stop() {
    for (auto& s : states_) Halt(s);
}

void Animation::Stop(const std::string& name) {
    for (auto& s : states_)
        if (s.name == name) Halt(s);
}

bool Animation::IsPlaying(const std::string& name) const {
    return std::any_of(states_.begin(), states_.end(), [&](const AnimationState& s) { return s.name == name && s.enabled; });
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

void Animation::OnEnable() {
    AnimationService::Track(*this);
    // The flag is set only when a clip is there to play, so a component first enabled without one
    // can still start by itself on a later enable.
    if (playAutomatically && !autoPlayed_ && clip) {
        autoPlayed_ = true;
        Play(clip->name);
    }
}

// Fire the events of state `index` up to `upTo`; false when a call changed the state or the component.
bool Animation::RunEvents(std::size_t index, double upTo) {
    const std::uint64_t run = states_[index].run;
    const Ref<AnimationClip> c = states_[index].clip;
    while (states_[index].nextEvent < c->events.size() && c->events[states_[index].nextEvent].time <= upTo + Time::kEpsilon) {
        const AnimationEvent& e = c->events[states_[index].nextEvent++];
        // The event's index has already moved on, so an event skipped here is dropped, not
        // delayed. A clip fading in has target weight 1 and does fire.
        if (states_[index].targetWeight < 1) continue;  // fading out: silent
        SendAnimationEvent(*gameObject(), e, c->name);
        if (!IsAlive() || !isActiveAndEnabled() || states_[index].run != run || !states_[index].enabled) return false;
    }
    return true;
}

void Animation::Advance(float dt) {
    // Indexes are used because an event method may play a new clip and so grow states_, which
    // would invalidate iterators and references.
    for (std::size_t i = 0; i < states_.size(); ++i) {
        {
            AnimationState& s = states_[i];
            if (!s.enabled || s.startFrame == Time::frameCount) continue;
            if (s.weight != s.targetWeight) {
                float step = s.fadeRate * dt;
                s.weight = s.weight < s.targetWeight ? std::min(s.weight + step, s.targetWeight)
                                                     : std::max(s.weight - step, s.targetWeight);
                if (std::abs(s.weight - s.targetWeight) < 1e-5f) s.weight = s.targetWeight;
                if (s.weight <= 0 && s.targetWeight <= 0) {
                    Halt(s);
                    continue;
                }
            }
            s.time += dt;
        }
        // Each pass handles the clip up to its end. With length 1 and time 1.2 after the step, a
        // looping clip fires its events up to 1.0, wraps to 0.2, then fires those up to 0.2.
        while (true) {
            const double length = states_[i].clip->length;
            if (!RunEvents(i, std::min(states_[i].time, length))) break;
            AnimationState& s = states_[i];
            if (s.time < length - Time::kEpsilon) break;
            // A looping clip of zero length would wrap forever, so it ends like one that does not
            // loop.
            if (s.clip->loop && length > Time::kEpsilon) {
                s.time -= length;
                s.nextEvent = 0;
                continue;
            }
            // Its last pose is its end's: sampled below with the other clips, before it stops.
            ended_.push_back({s.clip, length, s.weight});
            // Halt clears time and weight, so the end pose has to be stored before it.
            Halt(s);
            break;
        }
        if (!IsAlive() || !isActiveAndEnabled()) {
            ended_.clear();
            return;
        }
    }
    Pose();
}

void Animation::Pose() {
    bool any = !ended_.empty();
    Transform& root = *transform();
    for (const auto& e : ended_)
        pose_.Add(root, e.clip, e.time, e.weight);
    ended_.clear();
    for (const auto& s : states_) {
        if (!s.enabled || !s.clip) continue;
        any = true;
        pose_.Add(root, s.clip, s.time, s.weight);
    }
    // Applying with no samples would write the rest values, so it is skipped and the transforms
    // hold their last pose.
    if (any) pose_.Apply();
}

}  // namespace arbook
