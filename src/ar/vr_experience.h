#pragma once
// The general VR portal: a page experience whose InteractiveVR items each lead into a VR scene, and may
// hand a video clip over to the lab scene.
#include <vector>

#include "ar/vr_portal.h"
#include "vr/scene_handoff.h"

namespace arbook {

class InteractiveVR;
class VideoClip;

class VRExperience : public PortalExperience {
public:
    // Every InteractiveVR among this object's descendants, inactive ones too (collected on creation).
    std::vector<Ref<InteractiveVR>> interactiveVR;

    void Awake() override;

protected:
    std::vector<Ref<PortalItem>> Portals() const override;
};

class InteractiveVR : public PortalItem {
public:
    Ref<VideoClip> videoClip;  // optional: handed to the lab scene
    // The clip of the last clicked portal that had one; kept across scene loads with what passes
    // between scenes.
    static inline constinit Ref<VideoClip>& labVideo = SceneHandoff::Current().labVideo;

protected:
    void OnCreate() override;
    void HandOver() override;
};

}  // namespace arbook
