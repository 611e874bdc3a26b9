#include "ar/video_experience.h"

#include <array>
#include <string_view>

#include "accounts/record_progress.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/render/renderer.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/timeline/timeline_player.h"
#include "platform/video/video_player.h"
#include "vr/stereo_vr_helper.h"

namespace arbook {

namespace {

// The portal items whose markers a playing video hides: they are reached by their registered names, so
// this folder does not depend on the folders that build them.
constexpr std::array<std::string_view, 3> kPortalTypes = {"InteractiveVideo360", "InteractiveVR", "InteractiveVRLab"};

bool IsPortal(const Component& item) {
    const Registry& registry = Registry::Get();
    const TypeInfo* type = registry.TypeOf(item);
    if (!type) return false;
    for (auto name : kPortalTypes)
        if (const TypeInfo* portal = registry.Find(std::string(name)); portal && type->IsA(*portal)) return true;
    return false;
}

}  // namespace

void VideoExperience::ManageVideoParticles(bool particleState) {
    page_items::ShowOutlines(videoArray, particleState);
    for (const auto& item : videoArray)
        if (item)
            if (auto surface = item->GetComponent<Renderer>()) surface->SetEnabled(false);
    for (const auto& item : gameObject()->GetComponentsInChildren<InteractiveItem>())
        if (IsPortal(*item))
            if (auto outline = page_items::FirstChildObject(*item)) outline->SetActive(particleState);
}

void InteractiveVideo::OnCreate() {
    pageExperience = gameObject()->GetComponentInParent<VideoExperience>(true);
    videoPlayer = GetComponent<VideoPlayer>();
    video = static_cast<bool>(videoPlayer);
    if (!video) {
        director = GetComponent<TimelinePlayer>();
        if (!director)
            Log::Error("InteractiveVideo on \"" + gameObject()->name + "\" has neither a video player nor a timeline player");
    }
    outline = page_items::FirstChildObject(*this);
}

void InteractiveVideo::ClickedBehavior() {
    if (videoPlaying) return;
    if (videoExperience) videoExperience->TurnOffCurrentVideo();
    videoPlaying = true;
    if (videoExperience) videoExperience->ManageVideoParticles(false);
    auto surface = GetComponent<Renderer>();
    if (surface) surface->SetEnabled(true);
    SetIsTriggered(true);
    page_items::ShowReticle(false);
    if (video && surface && videoExperience) surface->SetSharedMaterial(videoExperience->videoPlayerMaterial);
    playback_ = RoutineScheduler::Run(PlaybackRoutine(), this);
}

Routine InteractiveVideo::PlaybackRoutine() {
    // The waits are named at function scope: GCC 12 mishandles temporaries and block-scope locals that
    // live across a suspension.
    Until prepared([this] { return videoPlayer && videoPlayer->isPrepared(); });
    While clipPlays([this] { return videoPlayer && videoPlayer->isPlaying(); });
    While timelinePlays([this] { return director && director->state() == PlayState::Playing; });
    if (video) {
        videoPlayer->Prepare();
        co_await prepared;
        videoPlayer->Play();
        co_await clipPlays;
    } else if (director) {
        director->Play();
        co_await timelinePlays;
    } else {
        co_await NextFrame{};
    }
    // Only playback that ran to its end counts: not a screen that had nothing to play, nor one whose
    // player stopped because its object was hidden.
    const bool ranToEnd = (video || director) && gameObject()->activeInHierarchy();
    if (ranToEnd)
        if (auto recorder = GetComponent<RecordProgress>()) recorder->RegisterStepCompletion();
    page_items::ContentEnded(*this, outline, videoPlaying);
    TurnOffVideo();
}

void InteractiveVideo::TurnOffVideo() {
    videoPlaying = false;
    SetIsTriggered(false);
    // This screen's own playback always ends here, so a stopped player never counts as watched to the end.
    RoutineScheduler::Kill(playback_);
    if (!StereoVRHelper::transitioning) RoutineScheduler::KillAll();
    if (videoPlayer) videoPlayer->Stop();
    if (director) director->Stop();
    if (outline) {
        outline->SetActive(true);
        if (videoExperience) videoExperience->ManageVideoParticles(true);
    }
    if (videoExperience && videoExperience->seeThruMaterial)
        if (auto surface = GetComponent<Renderer>()) surface->SetSharedMaterial(videoExperience->seeThruMaterial);
}

void InteractiveVideo::TargetLost() {
    TurnOffVideo();
    gameObject()->SetActive(false);
}

}  // namespace arbook
