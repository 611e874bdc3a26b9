#pragma once
namespace arbook {
class Registry;
// The screen fade and the stereo-mode classes.
void RegisterVrTypes(Registry& registry);
void ResetVrStatics();
}  // namespace arbook
