#include "vr/register_types.h"

#include "platform/core/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "vr/screen_fade.h"
#include "vr/stereo_vr_helper.h"

namespace arbook {

void RegisterVrTypes(Registry& r) {
    r.Class<ScreenFade, Behaviour>("ScreenFade")
        .Field("fadeInOnStart", &ScreenFade::fadeInOnStart)
        .RequiredField<Image>("fade", &ScreenFade::fade)
        .Field("fadeTime", &ScreenFade::fadeTime)
        .Field("timeBeforeFadeIn", &ScreenFade::timeBeforeFadeIn)
        .Method("FadeIn", static_cast<void (ScreenFade::*)()>(&ScreenFade::FadeIn))
        .Method("ClearScreenFade", &ScreenFade::ClearScreenFade);
}

void ResetVrStatics() {
    ScreenFade::ResetStatics();
    StereoVRHelper::transitioning = false;
}

}  // namespace arbook
