#pragma once
// A page that offers 360-degree videos. Each InteractiveVideo360 item names a clip and the yaw that puts
// the video's front before the child; choosing one takes the portal's way into VR (vortex, fade, the
// headset countdown in mixed mode) and loads the 360 video scene with that clip. A page with a single
// video and no reticle starts it as soon as its experiences turn on.
#include <string>
#include <vector>

#include "ar/page_experience.h"
#include "interaction/interactive_item.h"
#include "platform/routines/routine.h"
#include "platform/video/video_clip.h"

namespace arbook {

class InteractiveVideo360;
class Text;

class VideoExperience360 : public PageExperience {
public:
    // Every InteractiveVideo360 below this object, inactive ones too (collected on creation).
    std::vector<Ref<InteractiveVideo360>> interactiveVideo360;
    float CorrectiveRotation = 0;  // the clicked item's yaw, handed to the 360 scene's sphere

    // ---- designer-set ----
    std::string Scene360 = "360Video";
    float warningSeconds = 7;
    Ref<Text> countDownGUI1;  // optional, one per eye view
    Ref<Text> countDownGUI2;

    Seconds justASec{1.0f};

    // Into the 360 video scene with this clip.
    void PlayVideo(Ref<VideoClip> videoClip);

    void Awake() override;

protected:
    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;
};

class InteractiveVideo360 : public InteractiveItem {
public:
    // ---- designer-set ----
    Ref<VideoClip> videoClip;
    float CorrectiveRotation = 0;  // yaw, degrees

    Ref<VideoExperience360> videoExperience;

    void SetPageExperience(Ref<VideoExperience360> _pageExperience);

protected:
    void OnCreate() override {}
    void HoveringBehavior() override {}
    void EndHoveringBehavior() override;
    void ClickedBehavior() override;
};

}  // namespace arbook
