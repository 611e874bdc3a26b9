/*
 * Lists the sources that have begun playing and, at each step, drops those whose voice is gone,
 * syncs the others and then advances the mixer. Syncing first makes a changed pitch or volume
 * count in the same frame.
 */
#include "platform/audio/audio_service.h"

#include <algorithm>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"

namespace arbook {

AudioService& AudioService::Get() {
    static AudioService* service = new AudioService();
    return *service;
}

void AudioService::Track(AudioSource& source) {
    auto& list = Get().sources_;
    // A source played again before the next step is still listed, so it is not added twice.
    if (std::none_of(list.begin(), list.end(), [&](const Ref<AudioSource>& r) { return r.get() == &source; }))
        list.emplace_back(&source);
}

void AudioService::SchedulerStep() {
    std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s || !s->isPlaying(); });
    for (auto& s : sources_) s->SyncVoice();
    AudioMixer::Get().Advance(Time::deltaTime);
}

void AudioService::Reset() {
    sources_.clear();
    AudioMixer::Get().Clear();
}

}  // namespace arbook
