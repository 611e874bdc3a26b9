#include "video360/video360_scene_manager.h"

#include "accounts/record_progress.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/video/video_player.h"
#include "vr/vr_scene_steps.h"
#include "vr/vr_back_button.h"

namespace arbook {

void Video360SceneManager::Start() {
    Ref<Video360SceneManager> self(this);
    vr_scene::AfterFadeIn([self] {
        if (!self) return;
        vr_scene::ShowBackButton(*self, &Video360SceneManager::BackAction);
        self->StartRoutine(self->PlayVideo());
    });
}

void Video360SceneManager::Update() {
    // The sphere keeps its own picture until the clip has a decoded one to show in its place.
    if (showsVideo_ || !player || !player->externalTexture() || !player->externalTexture()->pixels()) return;
    if (auto sphere = player->gameObject()->GetComponent<Renderer>())
        sphere->material()->SetMainTexture(player->externalTexture());
    showsVideo_ = true;
}

Routine Video360SceneManager::PlayVideo() {
    bool watched = false;
    const Ref<VideoClip> clip = SceneHandoff::Current().video360;
    if (!player) {
        Log::Error("360 video scene: no video player to play on");
    } else if (!clip) {
        Log::Error("360 video scene: no clip was handed over");
    } else {
        player->SetClip(clip);
        player->Prepare();
        Until prepared([this] { return !player || PreparationOver(*player); });
        co_await prepared;
        // A refused clip has logged its error; the back button may have stopped the preparation.
        if (player && player->isPrepared() && !backBtnTriggered) {
            player->Play();
            While playing([this] { return player && player->isPlaying(); });
            co_await playing;
            watched = !backBtnTriggered;
        }
    }
    if (auto button = VrBackButton::instance) button->gameObject()->SetActive(false);
    Ref<Video360SceneManager> self(this);
    vr_scene::AfterFadeOut([self, watched] {
        if (!self) return;
        // Only a video watched to its end counts as a completed step.
        if (watched)
            if (auto assist = RecordProgressAssist::instance) assist->TriggerSave();
        vr_scene::BackToArScene(*self, self->mainScene);
    });
}

void Video360SceneManager::BackAction() {
    vr_scene::StopAllAudio();
    backBtnTriggered = true;
    // Stopping ends the wait for the end of the clip, and a preparation still under way.
    if (player) player->Stop();
}

}  // namespace arbook
