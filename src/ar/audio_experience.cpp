/*
 * Plays one audio item per marker and puts the page back when it ends. A click turns off whatever
 * the experience is running, hides the markers and starts a scheduler routine, which waits for the
 * sound to end and then calls TurnOffAudio. Losing the page goes through the same TurnOffAudio, so
 * both endings leave the same state.
 */
#include "ar/audio_experience.h"

#include "platform/audio/audio_toolkit.h"
#include "platform/routines/routine_scheduler.h"

namespace arbook {

void AudioExperience::ManageAudioParticles(bool particleState) { page_items::ShowOutlines(audioArray, particleState); }

void InteractiveAudio::OnCreate() {
    pageExperience = gameObject()->GetComponentInParent<AudioExperience>(true);
    outline = page_items::FirstChildObject(*this);
}

void InteractiveAudio::ClickedBehavior() {
    if (audioPlaying) return;
    // Must come first: TurnOffAudio kills every scheduler routine and shows the markers, which
    // would undo the steps below.
    if (audioExperience) audioExperience->TurnOffCurrentAudio();
    audioPlaying = true;
    if (audioExperience) audioExperience->ManageAudioParticles(false);
    SetIsTriggered(true);
    page_items::ShowReticle(false);
    RoutineScheduler::Run(AudioRoutine(), this);
}

Routine InteractiveAudio::AudioRoutine() {
    Until ended([this] { return !AudioToolkit::IsPlaying(audioID); });  // named: GCC 12 mishandles awaited temporaries
    // Play precedes the await because the condition already holds while the item is silent.
    AudioToolkit::Play(audioID, transform()->position());
    co_await ended;
    page_items::ContentEnded(*this, outline, audioPlaying);
    TurnOffAudio();
}

void InteractiveAudio::TurnOffAudio() {
    SetIsTriggered(false);
    audioPlaying = false;
    RoutineScheduler::KillAll();
    AudioToolkit::Stop(audioID);
    if (outline) {
        outline->SetActive(true);
        if (audioExperience) audioExperience->ManageAudioParticles(true);
    }
}

void InteractiveAudio::TargetLost() {
    TurnOffAudio();
    gameObject()->SetActive(false);
}

}  // namespace arbook
