#pragma once
// Audio experiences: markers on the page that play a named audio item from where they stand; the markers
// hide until it ends. One at a time.
#include <string>
#include <vector>

#include "ar/page_items.h"
#include "platform/routines/routine.h"

namespace arbook {

class InteractiveAudio;

class AudioExperience : public page_items::ItemExperience<AudioExperience> {
public:
    // Every InteractiveAudio below this object, inactive ones included.
    std::vector<Ref<InteractiveAudio>> audioArray;

    void TurnOffCurrentAudio();
    void ManageAudioParticles(bool particleState);

    void Awake() override;
    void Start() override;

private:
    friend class page_items::ItemExperience<AudioExperience>;
    const std::vector<Ref<InteractiveAudio>>& Items() const { return audioArray; }
    void TurnOffCurrent() { TurnOffCurrentAudio(); }
};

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

}  // namespace arbook
