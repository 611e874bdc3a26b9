/*
 * Connects audio playback to the engine: it registers the source component with its fields,
 * callable methods and state dump, the clip loader, and the service that runs every frame. The
 * reset function takes down the toolkit, the service and the mixer's output in turn.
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
        .Method("Stop", &AudioSource::Stop)
        .State([](const AudioSource& s) {
            // The gain is what is heard: the volume, and a fade under way.
            const AudioVoice* voice = s.voiceId() ? AudioMixer::Get().Find(s.voiceId()) : nullptr;
            // The clip is shown by its path, or by its name when the path is empty, and as null
            // when there is none. Volume is the source's own setting, while gain is 0 once no
            // voice is found: a source at volume 0.8 whose sound has ended shows 0.8 and 0.
            return nlohmann::json{{"playing", s.isPlaying()},
                                  {"clip", s.clip ? nlohmann::json(s.clip->path.empty() ? s.clip->name : s.clip->path)
                                                  : nlohmann::json(nullptr)},
                                  {"volume", s.volume},
                                  {"gain", voice ? voice->Gain() : 0.0f},
                                  {"time", s.time()}};
        });
    AssetDatabase::RegisterLoader<AudioClip>(&AudioClip::FromCatalogue);
    Engine::Get().AddService(&AudioService::Get(), ServiceOrder::kAudio);
}

// The toolkit closes first, so its sounds are stopped while the current output is still installed.
void ResetAudioStatics() {
    AudioToolkit::Close();
    AudioService::Get().Reset();
    AudioMixer::Get().SetOutput(nullptr);
}

}  // namespace arbook
