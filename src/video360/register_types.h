#pragma once
namespace arbook {
class Registry;
// The 360 video scene, the VR video room and the AR pages that open the 360 scene.
void RegisterVideo360Types(Registry& registry);
}  // namespace arbook
