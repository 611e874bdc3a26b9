#include "worlds/lab_vr_experience.h"

#include "accounts/record_progress.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/log.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/video/video_player.h"
#include "video360/video_wait.h"
#include "vr/leave_vr.h"
#include "vr/vr_back_button.h"

namespace arbook {
namespace {
void StopAllAudio(float fadeOut = 0) {
    if (AudioToolkit::DoesInstanceExist()) AudioToolkit::StopAll(fadeOut);
}
}  // namespace

void LabVRExperience::Awake() {
    if (labVRData && videoPlayer) videoPlayer->SetClip(labVRData->VideoClip());
    init_ = RoutineScheduler::Run(VideoInit(), Ref<LabVRExperience>(this));
}

void LabVRExperience::Start() { ShowBackButton(*this, &LabVRExperience::BackAction); }

Routine LabVRExperience::VideoInit() {
    if (videoPlayer && videoPlayer->clip()) {
        videoPlayer->Prepare();
        // Ends also for a clip the decoder refuses, or a preparation the back button stopped.
        Until prepared([this] { return !videoPlayer || PreparationOver(*videoPlayer); });
        co_await prepared;
    }
    co_await Seconds(1.2f);
    AfterFadeIn([this] { fadedIn_ = true; });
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
        While playing([this] { return videoPlayer && videoPlayer->isPlaying(); });
        co_await playing;
    }
    if (auto button = VrBackButton::instance) button->HideVRBackButton();
    DeactivateVrBackButton();
    AfterFadeOut([this] { Leave(); });
}

void LabVRExperience::Leave() {
    if (leaving_) return;
    leaving_ = true;
    StopAllAudio();
    if (!backBtnTriggered)
        if (auto assist = RecordProgressAssist::instance) assist->TriggerSave();
    BackToScene(*this, arScene);
}

void LabVRExperience::BackAction() {
    backBtnTriggered = true;
    if (videoPlayer) videoPlayer->Stop();
    StopAllAudio(0.5f);
    Ref<LabVRExperience> self(this);
    AfterFadeOut([self] {
        if (!self) return;
        StopAllAudio();
        if (self->videoPlayer) self->videoPlayer->Stop();
        // Before the video started nothing else leads out: the back button does, at once.
        if (!self->playStarted_) {
            RoutineScheduler::Kill(self->init_);
            if (auto button = VrBackButton::instance) button->HideVRBackButton();
            DeactivateVrBackButton();
            self->Leave();
        }
    });
}

}  // namespace arbook
