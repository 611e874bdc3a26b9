/*
 * Runs a room of video screens in which choosing one first stops the one that is playing.
 * VRVideoControl collects the screens in Awake and gives each a reference to itself in Start; a
 * click on a VRVideo goes back through that reference before its own clip starts. The background
 * loop and the screens' playback run in the same RoutineScheduler, so KillAll reaches beyond the
 * object that calls it.
 */
#include "video360/vr_video_control.h"

#include "interaction/gaze_reticle.h"
#include "interaction/reticle_interaction.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/tweens/tween.h"
#include "platform/video/video_player.h"
#include "vr/gyro_controller.h"
#include "vr/vr_scene_steps.h"
#include "vr/stereo_vr_helper.h"
#include "vr/vr_back_button.h"

namespace arbook {

// ---- the room -------------------------------------------------------------------------------------

void VRVideoControl::Awake() { videoArray = gameObject()->GetComponentsInChildren<VRVideo>(true); }

void VRVideoControl::Start() {
    if (auto helper = Engine::Get().FindObjectOfType<StereoVRHelper>()) mainCamera = helper->mainCamera;
    Ref<VRVideoControl> self(this);
    vr_scene::ShowBackButton(*this, &VRVideoControl::BackAction);
    for (auto& screen : videoArray)
        if (screen) screen->SetVideoControl(self);
    if (audioSource) RoutineScheduler::Run(BackgroundLoop(), self);
}

Routine VRVideoControl::BackgroundLoop() {
    for (;;) {
        if (!audioSource) co_return;
        audioSource->SetTime(0);
        co_await Seconds(loopDelay);
        // The source is tested again after each wait, because it may have gone in the meantime.
        if (!audioSource) co_return;
        audioSource->Play();
        // A source that cannot play (it logged why) must not retry every frame.
        if (!audioSource->isPlaying()) co_return;
        Until stopped([this] { return !audioSource || !audioSource->isPlaying(); });
        co_await stopped;
    }
}

void VRVideoControl::BackAction() {
    Tween::PauseAll();
    // Ends the playback and background routines before the fade is requested; the screens' players
    // are stopped later, in the callback.
    RoutineScheduler::KillAll();
    Ref<VRVideoControl> self(this);
    vr_scene::AfterFadeOut([self] {
        if (!self) return;
        self->TurnOffCurrentVideo();
        if (self->mainCamera)
            if (auto gyro = self->mainCamera->GetComponentInParent<GyroController>(true)) gyro->SetEnabled(false);
        self->OnComplete();
    });
}

void VRVideoControl::OnComplete() {
    vr_scene::StopAllAudio();
    if (audioSource) audioSource->Stop();
    vr_scene::BackToArScene(*this, arScene);
}

void VRVideoControl::TurnOffCurrentVideo() {
    // Walks a copy of the list, so a change to videoArray during the loop cannot invalidate the
    // iteration.
    for (auto& screen : std::vector(videoArray)) {
        if (!screen) continue;
        Log::Info(screen->gameObject()->name + "is playing: " + (screen->videoPlaying ? "True" : "False"));
        if (screen->videoPlaying) screen->TurnOffVideo();
    }
}

// ---- a screen -------------------------------------------------------------------------------------

void VRVideo::Awake() {
    reticleInteraction = GetComponent<ReticleInteraction>();
    if (!reticleInteraction) {
        Log::Error("VRVideo on \"" + gameObject()->name + "\" has no ReticleInteraction: it cannot be chosen");
        return;
    }
    Ref<VRVideo> self(this);
    reticleInteraction->SetClickAction([self] {
        if (self) self->ClickAction();
    });
}

void VRVideo::ClickAction() {
    // This must come first: stopping a playing screen calls KillAll, which would also end the new
    // routine if it were already running.
    if (master) master->TurnOffCurrentVideo();
    RoutineScheduler::Run(PlayVideo(), Ref<VRVideo>(this));
}

Routine VRVideo::PlayVideo() {
    // Set before the first wait, so that a click on another screen finds and stops this one even
    // while its clip is being prepared.
    videoPlaying = true;
    if (video) {
        video->Prepare();
        Until prepared([this] { return !video || PreparationOver(*video); });
        co_await prepared;
        if (video && video->isPrepared()) {
            video->Play();
            While playing([this] { return video && video->isPlaying(); });
            co_await playing;
        }
    }
    // Stops every routine of the scheduler, this one included after this step.
    TurnOffVideo();
    videoPlaying = false;
    // A child still looking at this screen sees the reticle fill again and may start it again.
    if (auto reticle = GazeReticle::instance()) {
        reticle->ToggleOnOff(true);
        reticle->Reset();
    }
}

void VRVideo::TurnOffVideo() {
    // Cleared here as well as in PlayVideo, because a routine ended by KillAll does not reach its
    // own reset.
    videoPlaying = false;
    RoutineScheduler::KillAll();
    if (video) video->Stop();
}

}  // namespace arbook
