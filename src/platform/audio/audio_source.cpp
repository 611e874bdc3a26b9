/*
 * Plays a component's clip through a single mixer voice, known here only by its id. Begin copies
 * the settings into a new voice and registers the source with the audio service, whose step then
 * calls SyncVoice to pass on later changes. The voice can end by itself in the mixer, so each use
 * of the id looks it up again.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_service.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace arbook {

void AudioSource::Play() { Begin(0); }

void AudioSource::PlayDelayed(float delay) { Begin(std::max(delay, 0.0f)); }

void AudioSource::Begin(float delay) {
    const std::string who = gameObject() ? gameObject()->name : std::string("?");
    if (!isActiveAndEnabled()) {
        Log::Warning("Cannot play a disabled AudioSource on \"" + who + "\"");
        return;
    }
    if (!clip) {
        Log::Warning("AudioSource on \"" + who + "\" has no clip to play");
        return;
    }
    // Playing again cuts off the previous sound at once, so a source has one voice at most.
    if (voice_) AudioMixer::Get().Stop(voice_);
    AudioVoice v;
    v.file = clip->file;
    v.length = clip->length;
    v.time = std::clamp(static_cast<double>(startTime_), 0.0, static_cast<double>(clip->length));
    v.delay = delay;
    v.loop = loop;
    // The floor keeps the voice moving forward; a pitch of 0 would never reach the clip's end.
    v.pitch = std::max(pitch, 0.01f);
    v.baseVolume = std::clamp(volume, 0.0f, 1.0f);
    v.positional = true;
    v.position = transform()->position();
    // A start position set through SetTime serves one play; the next begins at 0 again.
    startTime_ = 0;
    voice_ = AudioMixer::Get().Start(std::move(v));
    AudioService::Track(*this);
}

void AudioSource::Stop() {
    if (voice_) AudioMixer::Get().Stop(voice_);
    voice_ = 0;
    startTime_ = 0;
}

bool AudioSource::isPlaying() const { return voice_ && AudioMixer::Get().Has(voice_); }

float AudioSource::time() const {
    if (auto* v = voice_ ? AudioMixer::Get().Find(voice_) : nullptr) return static_cast<float>(v->time);
    return startTime_;
}

void AudioSource::SetTime(float seconds) {
    // Without a clip the limit is 0, so any requested time becomes 0.
    float limit = clip ? clip->length : 0;
    seconds = std::clamp(seconds, 0.0f, limit);
    if (auto* v = voice_ ? AudioMixer::Get().Find(voice_) : nullptr) v->time = seconds;
    else startTime_ = seconds;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::SyncVoice() {
    auto* v = voice_ ? AudioMixer::Get().Find(voice_) : nullptr;
    // The voice has ended or been removed by the mixer, so its id is forgotten.
    if (!v) {
        voice_ = 0;
        return;
    }
    v->baseVolume = std::clamp(volume, 0.0f, 1.0f);
    v->pitch = std::max(pitch, 0.01f);
    v->loop = loop;
    v->position = transform()->position();
}

}  // namespace arbook
