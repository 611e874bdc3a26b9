#include "vr/screen_fade.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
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

void ScreenFade::SetOverlayAlpha(float a) {
    Color c = fadeImage->GetColor();
    c.a = a;
    fadeImage->SetColor(c);
}

void ScreenFade::FadeOut(std::function<void()> callback) {
    SetOverlayAlpha(0);
    fade->gameObject()->SetActive(true);
    Tween::Alpha(fadeImage, 1, fadeTime).SetOnComplete([callback] {
        if (callback) callback();
    });
}

void ScreenFade::FadeIn(std::function<void()> callback) {
    SetOverlayAlpha(1);
    fade->gameObject()->SetActive(true);
    Ref<RectTransform> overlay = fade;
    Tween::Alpha(fadeImage, 0, fadeTime).SetOnComplete([callback, overlay] {
        if (callback) callback();
        if (overlay) overlay->gameObject()->SetActive(false);
    });
}

void ScreenFade::ClearScreenFade() { SetOverlayAlpha(0); }

}  // namespace arbook
