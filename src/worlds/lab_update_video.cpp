/*
 * Runs the scene as a chain of routines: Start loads the clip, PlayExperience waits for its
 * preparation and the fade-in, PlayDirector waits out the timeline if there is one, and
 * PlayVideo_Coroutine starts the video and saves the step. BackAction cuts in from outside: it
 * sets backBtnTriggered, which the last routine checks just before playing, and leads out after a
 * fade.
 */
#include "worlds/lab_update_video.h"

#include "accounts/record_progress.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/timeline/timeline_player.h"
#include "platform/video/video_player.h"
#include "vr/scene_handoff.h"
#include "vr/vr_scene_steps.h"
#include "vr/screen_fade.h"
#include "vr/vr_back_button.h"

namespace arbook {

void UpdateVideo::Start() {
    if (!video) {
        Log::Error("UpdateVideo on \"" + gameObject()->name + "\" has no video player");
        return;
    }
    // With no clip handed over, the player keeps the one it already has.
    if (const auto& clip = SceneHandoff::Current().labVideo) video->SetClip(clip);
    video->Prepare();
    mainCamera = Camera::main();
    RoutineScheduler::Run(PlayExperience(video), Ref<UpdateVideo>(this));
}

Routine UpdateVideo::PlayExperience(Ref<VideoPlayer> videoPlayer) {
    // Ends also for a clip the decoder refuses: the scene still fades in and offers the way back.
    Until prepared([videoPlayer] { return !videoPlayer || PreparationOver(*videoPlayer); });
    co_await prepared;
    co_await Seconds(ScreenFade::Instance ? ScreenFade::Instance->timeBeforeFadeIn : 0);
    Ref<UpdateVideo> self(this);
    // The callback runs after the fade, when this object may be gone, hence the Ref tested first.
    vr_scene::AfterFadeIn([self, videoPlayer] {
        if (!self) return;
        vr_scene::ShowBackButton(*self, &UpdateVideo::BackAction);
        RoutineScheduler::Run(self->PlayDirector(videoPlayer), self);
    });
}

Routine UpdateVideo::PlayDirector(Ref<VideoPlayer> videoPlayer) {
    if (director) {
        director->Play();
        // A director destroyed midway also ends the wait, so the video still follows.
        While playing([this] { return director && director->state() == PlayState::Playing; });
        co_await playing;
    }
    PlayVideo(videoPlayer);
}

void UpdateVideo::PlayVideo(Ref<VideoPlayer> videoPlayer) {
    RoutineScheduler::Run(PlayVideo_Coroutine(std::move(videoPlayer)), Ref<UpdateVideo>(this));
}

// Waits frame by frame while the player is inactive; a destroyed player ends the routine without a
// save.
Routine UpdateVideo::PlayVideo_Coroutine(Ref<VideoPlayer> videoPlayer) {
    while (videoPlayer && !videoPlayer->isActiveAndEnabled()) co_await NextFrame{};
    if (!videoPlayer) co_return;
    videoPlayer->Prepare();
    Until prepared([videoPlayer] { return !videoPlayer || PreparationOver(*videoPlayer); });
    co_await prepared;
    // The child already left: nothing plays behind the way out.
    if (!videoPlayer || backBtnTriggered) co_return;
    videoPlayer->Play();
    // Saved as playback starts, so leaving midway still counts.
    if (auto assist = RecordProgressAssist::instance) assist->TriggerSave();
}

void UpdateVideo::BackAction() {
    backBtnTriggered = true;
    vr_scene::StopAllAudio(0.5f);
    if (video) video->Stop();
    Ref<UpdateVideo> self(this);
    vr_scene::AfterFadeOut([self] {
        if (!self) return;
        vr_scene::StopAllAudio();
        if (self->video) self->video->Stop();
        vr_scene::BackToArScene(*self, self->arScene);
    });
}

}  // namespace arbook
