#pragma once
// The animation folder's registration: the Animation and Animator components, the "animations/NAME" clip
// and "animators/NAME" controller loaders, and the animation service. ResetAnimationStatics drops the
// service's components.
namespace arbook {

class Registry;

void RegisterAnimationTypes(Registry& registry);
void ResetAnimationStatics();

}  // namespace arbook
