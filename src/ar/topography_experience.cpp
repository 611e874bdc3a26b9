/*
 * Shows the models and plays the timeline, whose events call the sound methods; turn-off and page
 * loss share Stop.
 */
#include "ar/topography_experience.h"

#include "ar/page_items.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/routines/routine_scheduler.h"
#include "platform/timeline/timeline_player.h"
#include "platform/tweens/tween.h"

namespace arbook {

void TopographyExperience::TurnOnExperienceBehavior() {
    page_items::ShowObjects(models, true);
    if (experience) experience->Play();
}

void TopographyExperience::Stop(bool pauseTimeline) {
    // Reaches beyond this experience: the scheduler's other routines and all playing audio end
    // too.
    RoutineScheduler::KillAll();
    AudioToolkit::StopAll();
    if (experience) {
        if (pauseTimeline) experience->Pause();
        else experience->Stop();
    }
    page_items::ShowObjects(models, false);
}

void TopographyExperience::PlayAmbiance() {
    if (!AudioToolkit::IsPlaying(ambiance)) AudioToolkit::Play(ambiance);
}

void TopographyExperience::Ding(float pitch) { AudioToolkit::Play(ding).SetPitch(pitch); }

void TopographyExperience::VolumeOverTime(float volume, const std::string& audioName) {
    // The fade starts at the current volume: from 1.0 to 0.2 with changeTime 4, it is at 0.6 after
    // two seconds. The name is captured by value because the tween outlives this call.
    Tween::Value(this, AudioToolkit::GetVolume(audioName), volume, changeTime,
                 [audioName](float value) { AudioToolkit::SetVolume(audioName, value); });
}

}  // namespace arbook
