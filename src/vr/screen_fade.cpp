#include "vr/screen_fade.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tweens/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace arbook {

void ScreenFade::Awake() {
    if (Instance && Instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    Instance = Ref<ScreenFade>(this);
    if (fade) fadeImage = fade->gameObject()->GetComponent<Image>();
    if (fadeInOnStart) StartRoutine(FadeInOnStart());
}

void ScreenFade::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}

Routine ScreenFade::FadeInOnStart() {
    co_await Seconds(timeBeforeFadeIn);
    FadeIn();
}

bool ScreenFade::OverlayReady(const char* what, const std::function<void()>& callback) {
    if (fade && fadeImage) return true;
    // The overlay went away at run time (a scene without one is refused at load): whoever waits for the
    // fade must not wait for ever.
    Log::Error(std::string("ScreenFade on \"") + gameObject()->name + "\": " + what +
               " without its overlay (field \"fade\" with an Image)");
    if (callback) callback();
    return false;
}

void ScreenFade::SetOverlayAlpha(float a) {
    Color c = fadeImage->GetColor();
    c.a = a;
    fadeImage->SetColor(c);
}

void ScreenFade::FadeOut(std::function<void()> callback) {
    if (!OverlayReady("FadeOut", callback)) return;
    SetOverlayAlpha(0);
    fade->gameObject()->SetActive(true);
    // From the 0 just set, even when a running fade-in writes the overlay before this tween's first step.
    Tween::Alpha(fadeImage, 1, fadeTime).SetFrom(0.f).SetOnComplete([callback] {
        if (callback) callback();
    });
}

void ScreenFade::FadeIn(std::function<void()> callback) {
    if (!OverlayReady("FadeIn", callback)) return;
    SetOverlayAlpha(1);
    fade->gameObject()->SetActive(true);
    Ref<RectTransform> overlay = fade;
    Tween::Alpha(fadeImage, 0, fadeTime).SetFrom(1.f).SetOnComplete([callback, overlay] {
        if (callback) callback();
        if (overlay) overlay->gameObject()->SetActive(false);
    });
}

void ScreenFade::ClearScreenFade() {
    if (fadeImage) SetOverlayAlpha(0);
}

}  // namespace arbook
