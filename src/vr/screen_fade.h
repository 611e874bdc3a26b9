#pragma once
// The full-screen fade of a scene: darkens the view before a scene change or a cut, lifts it after one.
// Fades never refuse, queue or cancel each other: each runs its own tween and its own callback.
#include <functional>

#include "platform/core/component.h"
#include "platform/routines/routine.h"

namespace arbook {

class Image;
class RectTransform;

class ScreenFade : public Behaviour {
public:
    // The fade of the loaded scene; a second one in a scene destroys its own object.
    static inline Ref<ScreenFade> Instance;

    // ---- designer-set ----
    bool fadeInOnStart = false;
    Ref<RectTransform> fade;  // the full-screen overlay
    float fadeTime = 0.5f;
    float timeBeforeFadeIn = 0;

    // The image on `fade`; only its alpha ever changes.
    Ref<Image> fadeImage;

    // From clear to the overlay colour; the overlay stays active and opaque. `callback` may be empty.
    void FadeOut(std::function<void()> callback = nullptr);
    void FadeIn() { FadeIn(nullptr); }
    // From the overlay colour to clear, then the callback, then the overlay is switched off.
    void FadeIn(std::function<void()> callback);
    // Transparent at once; the overlay's active flag and any running fade are left alone.
    void ClearScreenFade();

    void Awake() override;
    void OnDestroy() override;

    static void ResetStatics() { Instance.Reset(); }

private:
    Routine FadeInOnStart();
    void SetOverlayAlpha(float a);
    // False (one error logged, the callback run at once) when the overlay is gone.
    bool OverlayReady(const char* what, const std::function<void()>& callback);
};

}  // namespace arbook
