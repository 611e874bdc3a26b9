#pragma once
// AudioSource: plays one clip from its object, by game time like the toolkit's sounds.
// Disabling it (or its object) stops it. Volume, pitch and the object's position are passed to its
// sound every frame while it plays.
#include <cstdint>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace arbook {

class AudioSource : public Behaviour {
public:
    Ref<AudioClip> clip;
    float volume = 1;   // 0..1
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;  // play whenever it becomes enabled

    // Play the clip from `time` (0 unless set). A source without a clip or not active logs a warning.
    void Play();
    // Play after `delay` seconds of game time; it counts as playing from now.
    void PlayDelayed(float delay);
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip; setting it moves a playing sound, or where the next Play starts.
    float time() const;
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;

    // The audio service's per-frame pass: hand volume, pitch and position to the sound.
    void SyncVoice();
    std::uint64_t voiceId() const { return voice_; }

private:
    void Begin(float delay);
    std::uint64_t voice_ = 0;
    float startTime_ = 0;
};

}  // namespace arbook
