#include "vr/register_types.h"

#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "vr/screen_fade.h"
#include "vr/stereo_ar_helper.h"
#include "vr/stereo_vr_helper.h"
#include "vr/vr_back_button.h"
#include "vr/xr_helper.h"

namespace arbook {

void RegisterVrTypes(Registry& r) {
    r.Class<ScreenFade, Behaviour>("ScreenFade")
        .Field("fadeInOnStart", &ScreenFade::fadeInOnStart)
        .Field("fade", &ScreenFade::fade)
        .Field("fadeTime", &ScreenFade::fadeTime)
        .Field("timeBeforeFadeIn", &ScreenFade::timeBeforeFadeIn)
        .Method("FadeIn", static_cast<void (ScreenFade::*)()>(&ScreenFade::FadeIn))
        .Method("ClearScreenFade", &ScreenFade::ClearScreenFade);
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
}

void ResetVrStatics() {
    ScreenFade::ResetStatics();
    StereoVRHelper::ResetStatics();
    XRHelper::ResetStatics();
    VrBackButton::ResetStatics();
}

}  // namespace arbook
