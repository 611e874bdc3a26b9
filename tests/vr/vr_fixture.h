#pragma once
// Scene pieces the VR tests build in code: a fade with its overlay, a text, a plain runner.
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/app_fixture.h"
#include "vr/screen_fade.h"

namespace arbook::testing {

class VrTest : public AppTest {
protected:
    // A fade object with its overlay, its fields set before it wakes.
    static Ref<ScreenFade> MakeFade(bool fadeInOnStart = false, float timeBeforeFadeIn = 0) {
        auto go = GameObject::Create("fade");
        go->SetActive(false);
        auto overlay = GameObject::Create("overlay", go->transform());
        auto rect = overlay->AddComponent<RectTransform>();
        overlay->AddComponent<Image>()->color = Color::Black();
        auto fade = go->AddComponent<ScreenFade>();
        fade->fade = rect;
        fade->fadeInOnStart = fadeInOnStart;
        fade->timeBeforeFadeIn = timeBeforeFadeIn;
        go->SetActive(true);
        return fade;
    }
    static float Alpha(const Ref<ScreenFade>& f) { return f->fadeImage->GetColor().a; }
    static bool OverlayActive(const Ref<ScreenFade>& f) { return f->fade->gameObject()->activeSelf(); }
    static Ref<Text> MakeText(const std::string& name) { return GameObject::Create(name)->AddComponent<Text>(); }
};

}  // namespace arbook::testing
