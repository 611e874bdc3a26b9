#pragma once
namespace arbook {
class Registry;
// The scripts of the VR worlds.
void RegisterWorldsTypes(Registry& registry);
void ResetWorldsStatics();
}  // namespace arbook
