/*
 * Makes the animation components known to the registry, with the fields and methods that can be
 * reached by name, and sets up the asset loaders and the services that step the components. The
 * reset function empties those services and leaves the registrations in place.
 */
#include "platform/animation/animation.h"
#include "platform/animation/animation_service.h"
#include "platform/animation/animator.h"
#include "platform/animation/register_types.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace arbook {

void RegisterAnimationTypes(Registry& registry) {
    // Play and Stop are overloaded, so the casts pick one form of each: Play takes a clip name,
    // and Stop takes nothing and halts every state.
    registry.Class<Animation, Behaviour>("Animation")
        .Field("clip", &Animation::clip)
        .Field("clips", &Animation::clips)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Method("Play", static_cast<bool (Animation::*)(const std::string&)>(&Animation::Play))
        .Method("CrossFade", &Animation::CrossFadeByName)
        .Method("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));
    registry.Class<Animator, Behaviour>("Animator")
        .Field("controller", &Animator::controller)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger);
    AssetDatabase::RegisterLoader<AnimationClip>(&AnimationClip::Load);
    AssetDatabase::RegisterLoader<AnimatorController>(&AnimatorController::Load);
    // Added in this order, animations step before animators.
    Engine::Get().AddService(&AnimationService::Get(), ServiceOrder::kAnimation);
    Engine::Get().AddService(&AnimatorService::Get(), ServiceOrder::kAnimator);
}

void ResetAnimationStatics() {
    AnimationService::Get().Reset();
    AnimatorService::Get().Reset();
}

}  // namespace arbook
