/*
 * Keeps the components to advance and steps them, all animations before all animators. Components
 * join through Track, which ignores repeats, and each step first drops those that are gone or
 * disabled, so they must register again when enabled.
 */
#include "platform/animation/animation_service.h"

#include <algorithm>

#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/core/time.h"

namespace arbook {

namespace {
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
    if (std::none_of(list.begin(), list.end(), [&](const Ref<T>& r) { return r.get() == &item; })) list.emplace_back(&item);
}
template <class T>
void StepAll(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return !r || !r->isActiveAndEnabled(); });
    // Advance can run event methods that track further components and grow the list; the copy
    // keeps this loop valid, and newcomers wait for the next step.
    auto snapshot = list;
    for (auto& r : snapshot)
        if (r && r->isActiveAndEnabled()) r->Advance(Time::deltaTime);
}
}  // namespace

AnimationService& AnimationService::Get() {
    static AnimationService* service = new AnimationService();
    return *service;
}

void AnimationService::Track(Animation& animation) { AddOnce(Get().animations_, animation); }
void AnimationService::Track(Animator& animator) { AddOnce(Get().animators_, animator); }

void AnimationService::SchedulerStep() {
    StepAll(animations_);
    StepAll(animators_);
}

void AnimationService::Reset() {
    animations_.clear();
    animators_.clear();
}

}  // namespace arbook
