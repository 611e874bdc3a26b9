#pragma once
// Audio experiences: markers on the page that play a named audio item from where they stand; the markers
// hide until it ends. One at a time.
#include <string>
#include <vector>

#include "ar/page_items.h"
#include "platform/routines/routine.h"

namespace arbook {

class AudioExperience;

class InteractiveAudio : public InteractiveItem {
public:
    std::string audioID;  // designer-set: the audio item to play
    Ref<AudioExperience> audioExperience;
    Ref<GameObject> outline;  // the marker: the item's first child
    bool audioPlaying = false;

    void SetAudioControl(AudioExperience* _audioControl) { audioExperience = Ref<AudioExperience>(_audioControl); }
    // Ends the sound at once: every scheduler routine stopped, the item's audio stopped, markers back.
    void TurnOffAudio();
    void TargetLost() override;

protected:
    void OnCreate() override;
    void HoveringBehavior() override { page_items::Hovering(audioPlaying); }
    void EndHoveringBehavior() override { page_items::EndHovering(audioPlaying); }
    void ClickedBehavior() override;

private:
    Routine AudioRoutine();
};

using AudioExperienceBase = page_items::ItemExperience<
    AudioExperience, InteractiveAudio, &InteractiveAudio::SetAudioControl,
    &InteractiveAudio::audioPlaying, &InteractiveAudio::TurnOffAudio>;

class AudioExperience : public AudioExperienceBase {
public:
    // Every InteractiveAudio below this object, inactive ones included.
    std::vector<Ref<InteractiveAudio>> audioArray;

    void TurnOffCurrentAudio() { TurnOffRunning(); }
    void ManageAudioParticles(bool particleState);

private:
    friend AudioExperienceBase;
    std::vector<Ref<InteractiveAudio>>& Items() { return audioArray; }
};

}  // namespace arbook
