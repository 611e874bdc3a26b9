#pragma once
namespace arbook {
class Registry;
// The pointer, the reticle and the pointable objects.
void RegisterInteractionTypes(Registry& registry);
void ResetInteractionStatics();
}  // namespace arbook
