/*
 * Dresses the canopies in the saved capture, waits for the opening fade, then plays the jump's
 * timeline and leaves when it stops. Experience holds the only way out: GoBack merely stops the
 * timeline, which ends the wait there. The capture lives in SceneHandoff and is destroyed once the
 * screen is dark.
 */
#include "worlds/parachute_manager.h"

#include "platform/audio/audio_toolkit.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/timeline/timeline_player.h"
#include "vr/scene_handoff.h"
#include "vr/screen_fade.h"
#include "vr/vr_back_button.h"
#include "worlds/space_world_exits.h"

namespace arbook {

void ParachuteManager::Start() { StartRoutine(StartScene()); }

Routine ParachuteManager::StartScene() {
    for (const Ref<Renderer>& canopy : parachutes)
        if (canopy) canopy->material()->SetTexture(materialTextureName, SceneHandoff::Current().savedTexture);
    // As long as the fade takes to lift when the scene opens.
    float opening = 0;
    // With timeBeforeFadeIn 1 and fadeTime 2 the back button and the jump wait 3 seconds; without
    // a ScreenFade they wait 0.
    if (auto fade = ScreenFade::Instance) opening = fade->timeBeforeFadeIn + fade->fadeTime;
    co_await Seconds(opening);
    space_worlds::ShowBackButtonFor(*this, "ParachuteManager");
    StartRoutine(Experience());
}

Routine ParachuteManager::Experience() {
    Ref<ParachuteManager> self(this);
    if (director) {
        director->Play();
        While playing([self] { return self && self->director && self->director->isPlaying(); });
        co_await playing;
    } else {
        Log::Warning("ParachuteManager: no timeline to play; the jump ends at once");
    }
    if (auto button = VrBackButton::instance) button->gameObject()->SetActive(false);
    const std::string scene = arScene;
    space_worlds::AfterFadeOut([self, scene] {
        // Destroyed only behind the fade, because the canopies wear it until then, and even if
        // this object is gone. The Reset keeps later scenes from finding a reference to a
        // destroyed texture.
        Ref<Texture2D>& capture = SceneHandoff::Current().savedTexture;
        if (capture) {
            Destroy(capture);
            capture.Reset();
        }
        if (self) space_worlds::StopAndGoBackToMono(*self, scene);
    });
}

void ParachuteManager::GoBack() {
    if (AudioToolkit::DoesInstanceExist()) AudioToolkit::StopAll(0.5f);
    if (director) director->Stop();
}

void ParachuteManager::SwapModels() {
    Ref<ParachuteManager> self(this);
    space_worlds::AfterFadeOut([self] {
        if (!self) return;
        if (self->interior) self->interior->SetActive(false);
        if (self->exterior) self->exterior->SetActive(true);
        // The swap goes on in the same scene, so the fade has to be lifted again here.
        if (auto fade = ScreenFade::Instance) fade->FadeIn();
    });
}

}  // namespace arbook
