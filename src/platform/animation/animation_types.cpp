/*
 * Makes the two animation components known to the engine: their scene fields, the methods callable
 * by name, the loaders for their assets and the per-frame services that step them. It also
 * supplies the functions that describe a live component as JSON for a state dump. Registration
 * hooks both services into the engine, and the reset function later empties those same two
 * services.
 */
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/animation/animation.h"
#include "platform/animation/animation_service.h"
#include "platform/animation/animator.h"
#include "platform/animation/register_types.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace arbook {

namespace {

// Times and weights to the millisecond: the dump is read by people and compared by scripts.
double Milli(double v) { return std::round(v * 1000) / 1000; }

// Disabled states are left out, so a component with nothing playing gives an empty list. A time of
// 1.23456 is written as 1.235.
nlohmann::json AnimationDumpState(const Animation& a) {
    nlohmann::json playing = nlohmann::json::array();
    for (const auto& s : a.states())
        if (s.enabled) playing.push_back({{"clip", s.name}, {"time", Milli(s.time)}, {"weight", Milli(s.weight)}});
    return {{"playing", std::move(playing)}};
}

nlohmann::json AnimatorDumpState(const Animator& a) {
    const std::string clip = a.currentClip();
    // An empty clip name is written as null, which covers both an animator without a controller
    // and a state without a clip.
    return {{"state", a.currentState()}, {"clip", clip.empty() ? nlohmann::json() : nlohmann::json(clip)},
            {"time", Milli(a.stateTime())}};
}

}  // namespace

void RegisterAnimationTypes(Registry& registry) {
    registry.Class<Animation, Behaviour>("Animation")
        .Field("clip", &Animation::clip)
        .Field("clips", &Animation::clips)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Method("Play", static_cast<bool (Animation::*)(const std::string&)>(&Animation::Play))
        .Method("CrossFade", &Animation::CrossFadeByName)
        .Method("Stop", static_cast<void (Animation::*)()>(&Animation::Stop))
        .State(&AnimationDumpState);
    registry.Class<Animator, Behaviour>("Animator")
        .Field("controller", &Animator::controller)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .State(&AnimatorDumpState);
    AssetDatabase::RegisterLoader<AnimationClip>(&AnimationClip::Load);
    AssetDatabase::RegisterLoader<AnimatorController>(&AnimatorController::Load);
    // Added in this order, animations step before animators.
    Engine::Get().AddService(&AnimationService::Get(), ServiceOrder::kAnimation);
    Engine::Get().AddService(&AnimatorService::Get(), ServiceOrder::kAnimator);
}

// Resets the services' own state only; the registered classes, loaders and engine hooks stay as
// they are.
void ResetAnimationStatics() {
    AnimationService::Get().Reset();
    AnimatorService::Get().Reset();
}

}  // namespace arbook
