/*
 * Chooses once, on creation, where the AR camera draws. Stereo without mixed mode sends it to the
 * render texture and turns the rig on; otherwise the rig is turned off and the camera's target is
 * left untouched.
 */
#include "vr/stereo_ar_helper.h"

#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "vr/xr_helper.h"

namespace arbook {

void StereoARHelper::Awake() {
    if (XRHelper::IsStereo && !XRHelper::mixedMode) {
        if (arCamera) arCamera->targetTexture = arRenderTexture;
        else Log::Warning("StereoARHelper: no AR camera set");
        if (stereoCameraRig) stereoCameraRig->SetActive(true);
        else Log::Warning("StereoARHelper: no stereo camera rig set");
    } else if (stereoCameraRig) {
        stereoCameraRig->SetActive(false);
    }
}

}  // namespace arbook
