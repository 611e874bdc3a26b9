/*
 * Awake gives the player the handed-over clip and starts VideoInit, which prepares it, waits for
 * the fade-in and then starts PlayVideo. The end of the video and the back button both lead to
 * Leave, where leaving_ lets only the first call through and backBtnTriggered decides whether the
 * step is saved.
 */
#include "worlds/lab_vr_experience.h"

#include "accounts/record_progress.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/video/video_player.h"
#include "vr/vr_scene_steps.h"
#include "vr/vr_back_button.h"

namespace arbook {
void LabVRExperience::Awake() {
    const auto& chosen = SceneHandoff::Current().labVRData;
    if (chosen && videoPlayer) videoPlayer->SetClip(chosen->VideoClip());
    // The handle is kept so that BackAction can kill the routine before the video starts.
    init_ = RoutineScheduler::Run(VideoInit(), Ref<LabVRExperience>(this));
}

void LabVRExperience::Start() { vr_scene::ShowBackButton(*this, &LabVRExperience::BackAction); }

Routine LabVRExperience::VideoInit() {
    // Without a player or clip only the preparation is skipped; the fade-in and PlayVideo still
    // follow.
    if (videoPlayer && videoPlayer->clip()) {
        videoPlayer->Prepare();
        // Ends also for a clip the decoder refuses, or a preparation the back button stopped.
        Until prepared([this] { return !videoPlayer || PreparationOver(*videoPlayer); });
        co_await prepared;
    }
    co_await Seconds(1.2f);
    // fadedIn_ carries the end of the fade from the callback to the waiting routine.
    vr_scene::AfterFadeIn([this] { fadedIn_ = true; });
    Until faded([this] { return fadedIn_; });
    co_await faded;
    RoutineScheduler::Run(PlayVideo(), Ref<LabVRExperience>(this));
}

Routine LabVRExperience::PlayVideo() {
    // The back button came first: its own fade-out leads the child out.
    if (backBtnTriggered) co_return;
    playStarted_ = true;
    if (videoPlayer) {
        videoPlayer->Play();
        // BackAction's Stop ends this wait too, so an interrupted video leaves through the same
        // lines.
        While playing([this] { return videoPlayer && videoPlayer->isPlaying(); });
        co_await playing;
    }
    if (auto button = VrBackButton::instance) button->HideVRBackButton();
    if (auto button = VrBackButton::instance) button->gameObject()->SetActive(false);
    vr_scene::AfterFadeOut([this] { Leave(); });
}

void LabVRExperience::Leave() {
    if (leaving_) return;
    leaving_ = true;
    vr_scene::StopAllAudio();
    if (!backBtnTriggered)
        if (auto assist = RecordProgressAssist::instance) assist->TriggerSave();
    vr_scene::BackToArScene(*this, arScene);
}

void LabVRExperience::BackAction() {
    backBtnTriggered = true;
    if (videoPlayer) videoPlayer->Stop();
    vr_scene::StopAllAudio(0.5f);
    Ref<LabVRExperience> self(this);
    vr_scene::AfterFadeOut([self] {
        if (!self) return;
        vr_scene::StopAllAudio();
        if (self->videoPlayer) self->videoPlayer->Stop();
        // Before the video started nothing else leads out: the back button does, at once.
        if (!self->playStarted_) {
            // Left alive, VideoInit could still ask for its fade-in while the scene is being left.
            RoutineScheduler::Kill(self->init_);
            if (auto button = VrBackButton::instance) button->HideVRBackButton();
            if (auto button = VrBackButton::instance) button->gameObject()->SetActive(false);
            self->Leave();
        }
    });
}

}  // namespace arbook
