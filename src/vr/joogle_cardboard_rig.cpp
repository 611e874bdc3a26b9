#include "vr/joogle_cardboard_rig.h"

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"

namespace arbook {

void JoogleCardboardRig::Awake() {
    const float dpi = Screen::dpi();
    if (dpi <= 0) {
        // Without the screen's density the physical size is unknown: the views stay as the scene has them.
        Log::Error("JoogleCardboardRig: the screen's dots per inch are unknown; the eye views are not sized");
        return;
    }
    const float screenWidthInches = static_cast<float>(Screen::width()) / dpi;
    const float screenHeightInches = static_cast<float>(Screen::height()) / dpi;
    const float w = physicalHeadsetWidth / screenWidthInches * 0.5f;
    const float h = physicalHeadsetHeight / screenHeightInches;
    if (leftEyeCamera) leftEyeCamera->rect = Rect{0.5f - w, 0, w, h};
    if (rightEyeCamera) rightEyeCamera->rect = Rect{0.5f, 0, w, h};
}

}  // namespace arbook
