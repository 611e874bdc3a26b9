/*
 * Makes the VR folder's behaviours, its lab data asset and its script action known to the engine
 * by name, and puts the folder's static state back to its start. The strings given to the registry
 * are the names that scene data uses, so renaming a C++ member leaves them valid but changing a
 * string does not. Members that a behaviour works out for itself at run time are mostly left
 * unregistered.
 */
#include "vr/register_types.h"

#include "platform/core/asset.h"
#include "platform/core/registry.h"
#include "platform/ui/image.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/ui/rect_transform.h"
#include "platform/timeline/timeline_player.h"
#include "platform/ui/text.h"
#include "platform/video/video_clip.h"
#include "vr/black_mask_behaviour.h"
#include "vr/camera_fixes.h"
#include "vr/follow.h"
#include "vr/gyro_controller.h"
#include "vr/joogle_cardboard_rig.h"
#include "vr/lab_vr_data.h"
#include "vr/scene_handoff.h"
#include "vr/screen_fade.h"
#include "vr/stereo_ar_helper.h"
#include "vr/stereo_vr_helper.h"
#include "vr/vr_back_button.h"
#include "vr/vr_manager.h"
#include "vr/vr_script_actions.h"
#include "vr/xr_helper.h"

namespace arbook {

void RegisterVrTypes(Registry& r) {
    // FadeIn is overloaded, so the cast picks the form without a callback; a bare
    // &ScreenFade::FadeIn would be ambiguous.
    r.Class<ScreenFade, Behaviour>("ScreenFade")
        .Field("fadeInOnStart", &ScreenFade::fadeInOnStart)
        .RequiredField<Image>("fade", &ScreenFade::fade)
        .Field("fadeTime", &ScreenFade::fadeTime)
        .Field("timeBeforeFadeIn", &ScreenFade::timeBeforeFadeIn)
        .Method("FadeIn", static_cast<void (ScreenFade::*)()>(&ScreenFade::FadeIn))
        .Method("ClearScreenFade", &ScreenFade::ClearScreenFade);
    // An authored mainCamera does not survive: Awake overwrites it with stereoCamera or monoCamera
    // according to the viewing mode.
    r.Class<StereoVRHelper, Behaviour>("StereoVRHelper")
        .Field("monoCamera", &StereoVRHelper::monoCamera)
        .Field("stereoCamera", &StereoVRHelper::stereoCamera)
        .Field("vrWarning", &StereoVRHelper::vrWarning)
        .Field("countDown1", &StereoVRHelper::countDown1)
        .Field("countDown2", &StereoVRHelper::countDown2)
        .Field("warningSeconds", &StereoVRHelper::warningSeconds)
        .Field("mainCamera", &StereoVRHelper::mainCamera);
    r.Class<StereoARHelper, Behaviour>("StereoARHelper")
        .Field("arCamera", &StereoARHelper::arCamera)
        .Field("arRenderTexture", &StereoARHelper::arRenderTexture)
        .Field("stereoCameraRig", &StereoARHelper::stereoCameraRig);
    r.Class<VrBackButton, Behaviour>("VrBackButton")
        .Field("centerOffset", &VrBackButton::centerOffset)
        .Field("distFromCam", &VrBackButton::distFromCam)
        .Field("smoothing", &VrBackButton::smoothing)
        .Field("followPosition", &VrBackButton::followPosition)
        .Field("isShowing", &VrBackButton::isShowing)
        .Method("HideVRBackButton", &VrBackButton::HideVRBackButton);
    r.Class<FollowHead, Behaviour>("FollowHead")
        .Field("followTransform", &FollowHead::followTransform)
        .Field("smoothFollow", &FollowHead::smoothFollow)
        .Field("smoothPosition", &FollowHead::smoothPosition)
        .Field("smoothRotation", &FollowHead::smoothRotation);
    r.Class<FollowBody, Behaviour>("FollowBody").Field("OffsetY", &FollowBody::OffsetY).Field("OffsetZ", &FollowBody::OffsetZ);
    // Leave angleOffset at 0 in scene data. TakeHeading measures the heading with the current
    // offset already taken off, so with a raw heading of 30 and an authored 10 it stores 20, and
    // the view settles at 10 instead of 0.
    r.Class<GyroController, Behaviour>("GyroController")
        .Field("sphere", &GyroController::sphere)
        .Field("angleOffset", &GyroController::angleOffset);
    // The sizes are inches, which Awake turns into screen fractions: a 5.25 inch headset on a 6
    // inch wide screen gives each eye a width of 0.4375, the left view starting at 0.0625.
    r.Class<JoogleCardboardRig, Behaviour>("JoogleCardboardRig")
        .Field("leftEyeCamera", &JoogleCardboardRig::leftEyeCamera)
        .Field("rightEyeCamera", &JoogleCardboardRig::rightEyeCamera)
        .Field("physicalHeadsetWidth", &JoogleCardboardRig::physicalHeadsetWidth)
        .Field("physicalHeadsetHeight", &JoogleCardboardRig::physicalHeadsetHeight);
    r.Class<BlackMaskBehaviour, Behaviour>("BlackMaskBehaviour")
        .Field("mFadeFactor", &BlackMaskBehaviour::mFadeFactor)
        .Method("SetFadeFactor", &BlackMaskBehaviour::SetFadeFactor);
    r.Class<CameraIsGood, Behaviour>("CameraIsGood");
    r.Class<OrientCamera, Behaviour>("OrientCamera");

    // An asset, not a component, so it gets a loader by path instead of a class entry.
    AssetDatabase::RegisterLoader<LabVRData>(&LabVRData::Load);
    // A negative timeAfterVO, the default, keeps the scene from starting over.
    r.Class<VRManager, Behaviour>("VRManager")
        .Field("arScene", &VRManager::arScene)
        .Field("timeBeforeVO", &VRManager::timeBeforeVO)
        .Field("timeAfterVO", &VRManager::timeAfterVO)
        .Method("GoBack", &VRManager::GoBack);
    RegisterVrScriptActions();
}

void ResetVrStatics() {
    // Everything that passes between scenes, for every folder.
    SceneHandoff::Reset();
    ScreenFade::ResetStatics();
    // StereoVRHelper does not clear its Instance when destroyed, so without this the old handle
    // would stay until another helper's Awake.
    StereoVRHelper::ResetStatics();
    VrBackButton::ResetStatics();
}

}  // namespace arbook
