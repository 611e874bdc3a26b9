#pragma once
// The topography experience: models shown over a timeline whose events call the ambient sound, a pitched
// chime and volume fades. Turning it off rewinds the timeline; losing the page only pauses it.
#include <string>

#include "ar/page_experience.h"

namespace arbook {

class TimelinePlayer;

class TopographyExperience : public PageExperience {
public:
    // ---- designer-set ----
    Ref<TimelinePlayer> experience;  // optional: the topography timeline
    std::string ambiance;  // audio item of the ambient sound
    std::string ding;  // audio item of the chime
    float changeTime = 0;  // seconds of a volume change

    // Bound to the timeline's events and to animation events.
    // Plays the ambient sound unless it already plays.
    void PlayAmbiance();
    // Plays the chime at this pitch.
    void Ding(float pitch);
    // Fades the ambient sound's volume to `volume` over changeTime seconds.
    void ChangeAmbianceVolume(float volume) { VolumeOverTime(volume, ambiance); }
    // Fades the audio item's volume from where it is to `volume` over changeTime seconds (linear).
    void VolumeOverTime(float volume, const std::string& audioName);

protected:
    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override { Stop(false); }
    void ResetExperienceBehavior() override {
        TurnOffExperience();
        TurnOnExperience();
    }
    void TargetFoundBehavior() override {}
    // As the turn-off, but the timeline is paused, so the next turn-on goes on where it was.
    void TargetLostBehavior() override { Stop(true); }

private:
    void Stop(bool pauseTimeline);
};

}  // namespace arbook
