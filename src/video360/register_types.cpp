/*
 * Publishes the components of the 360 video scene, the VR video room and the AR pages with 360
 * videos to the Registry. Scene data reaches their fields and methods through the strings given
 * here, which must therefore keep matching the scenes even if a C++ member is renamed. Some listed
 * fields are not designer settings: the components overwrite them as they start or run.
 */
#include "video360/register_types.h"

#include "ar/page_experience.h"
#include "interaction/interactive_item.h"
#include "interaction/reticle_interaction.h"
#include "platform/audio/audio_source.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/video/video_clip.h"
#include "platform/video/video_player.h"
#include "video360/video360_scene_manager.h"
#include "video360/video_billboard.h"
#include "video360/video_experience_360.h"
#include "video360/video_player_ui.h"
#include "video360/vr_video_control.h"

namespace arbook {

void RegisterVideo360Types(Registry& r) {
    // The clip has no entry: it arrives through SceneHandoff, written by the AR page before this
    // scene loads. BackAction sets backBtnTriggered, which should start false, or PlayVideo would
    // prepare the clip and leave without playing it.
    r.Class<Video360SceneManager, Behaviour>("Video360SceneManager")
        .Field("player", &Video360SceneManager::player)
        .Field("mainScene", &Video360SceneManager::mainScene)
        .Field("backBtnTriggered", &Video360SceneManager::backBtnTriggered)
        .Method("BackAction", &Video360SceneManager::BackAction);
    // mainCamera and videoArray are collected by the component itself, so values for them in scene
    // data do not last.
    r.Class<VRVideoControl, Behaviour>("VRVideoControl")
        .Field("arScene", &VRVideoControl::arScene)
        .Field("mainCamera", &VRVideoControl::mainCamera)
        .Field("videoArray", &VRVideoControl::videoArray)
        .Field("audioSource", &VRVideoControl::audioSource)
        .Field("loopDelay", &VRVideoControl::loopDelay)
        .Method("OnComplete", &VRVideoControl::OnComplete)
        .Method("TurnOffCurrentVideo", &VRVideoControl::TurnOffCurrentVideo)
        .Method("BackAction", &VRVideoControl::BackAction);
    r.Class<VRVideo, Behaviour>("VRVideo")
        .Field("reticleInteraction", &VRVideo::reticleInteraction)
        .Field("video", &VRVideo::video)
        .Field("master", &VRVideo::master)
        .Field("videoPlaying", &VRVideo::videoPlaying)
        .Method("TurnOffVideo", &VRVideo::TurnOffVideo)
        .Method("SetVideoControl", &VRVideo::SetVideoControl);
    // OnPlayComplete is registered as a field because it is a list of calls held in the scene
    // data, not a method to bind to.
    r.Class<VideoPlayerUI, Behaviour>("VideoPlayerUI")
        .Field("videoPlayer", &VideoPlayerUI::videoPlayer)
        .Field("audioSource", &VideoPlayerUI::audioSource)
        .Field("output", &VideoPlayerUI::output)
        .Field("OnPlayComplete", &VideoPlayerUI::OnPlayComplete);
    r.Class<videoBillboard, Behaviour>("videoBillboard").Field("target", &videoBillboard::target);
    // The base is PageExperience, as in the C++ class, and VRWarning is inherited, so it is not
    // listed here. A control bound straight to PlayVideo bypasses the item's click: the page's own
    // CorrectiveRotation is then used and no progress step is staged.
    r.Class<VideoExperience360, PageExperience>("VideoExperience360")
        .Field("interactiveVideo360", &VideoExperience360::interactiveVideo360)
        .Field("CorrectiveRotation", &VideoExperience360::CorrectiveRotation)
        .Field("Scene360", &VideoExperience360::Scene360)
        .Field("warningSeconds", &VideoExperience360::warningSeconds)
        .Field("countDownGUI1", &VideoExperience360::countDownGUI1)
        .Field("countDownGUI2", &VideoExperience360::countDownGUI2)
        .Method("PlayVideo", &VideoExperience360::PlayVideo);
    // For items below a page, videoExperience is replaced when the page's Awake calls
    // SetPageExperience.
    r.Class<InteractiveVideo360, InteractiveItem>("InteractiveVideo360")
        .Field("videoClip", &InteractiveVideo360::videoClip)
        .Field("CorrectiveRotation", &InteractiveVideo360::CorrectiveRotation)
        .Field("videoExperience", &InteractiveVideo360::videoExperience)
        .Method("SetPageExperience", &InteractiveVideo360::SetPageExperience);
}

}  // namespace arbook
