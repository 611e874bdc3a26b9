#pragma once
// The VR scene's viewing-mode helper. For now only its process-wide stereo-transition flag:
// set by the VR portals while they take the user into a VR scene, cleared just before the load.
namespace arbook {

class StereoVRHelper {
public:
    static inline bool transitioning = false;
};

}  // namespace arbook
