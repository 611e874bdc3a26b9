#pragma once
namespace arbook {
class Registry;
// The screen fade, the viewing mode and the stereo helpers, the VR back button and camera rig, the
// AR-to-VR portals and the timeline-driven VR scene.
void RegisterVrTypes(Registry& registry);
void ResetVrStatics();
}  // namespace arbook
