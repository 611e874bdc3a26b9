#pragma once
namespace arbook {
class Registry;
// The animation and orientation behaviours, the page-group glue and the procedural star.
void RegisterEffectsTypes(Registry& registry);
void ResetEffectsStatics();
}  // namespace arbook
