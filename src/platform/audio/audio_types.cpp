/*
 * Connects the audio code to the engine: it registers AudioSource's fields and methods by name,
 * makes AudioClip assets load through the catalogue lookup, and adds the audio service at its
 * place in the service order. It also returns the audio singletons to their idle state.
 */
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/audio/register_types.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace arbook {

void RegisterAudioTypes(Registry& registry) {
    registry.Class<AudioSource, Behaviour>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Method("Play", &AudioSource::Play)
        .Method("PlayDelayed", &AudioSource::PlayDelayed)
        .Method("Stop", &AudioSource::Stop);
    AssetDatabase::RegisterLoader<AudioClip>(&AudioClip::FromCatalogue);
    Engine::Get().AddService(&AudioService::Get(), ServiceOrder::kAudio);
}

void ResetAudioStatics() {
    // The output is replaced last, so the old one still hears VoiceStopped for the sounding voices
    // that Close and Reset remove.
    AudioToolkit::Close();
    AudioService::Get().Reset();
    AudioMixer::Get().SetOutput(nullptr);
}

}  // namespace arbook
