/*
 * Plays catalogue items by name as mixer voices and controls them by item or, through AudioSound,
 * one by one. The only state kept here is the open catalogue and each item's turn among its clips;
 * the state pointer being null is what closed means. Sounds live in the mixer, and an AudioSound
 * is just an id that is looked up on each call, so it may outlive its sound.
 */
#include "platform/audio/audio_toolkit.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/audio/audio_mixer.h"
#include "platform/core/log.h"

namespace arbook {

namespace {
struct ToolkitState {
    AudioCatalogue catalogue;
    std::map<std::string, std::size_t> nextClip;  // per item, the clip its next play takes
};
std::unique_ptr<ToolkitState>& State() {
    static std::unique_ptr<ToolkitState> state;
    return state;
}
// Voices from AudioSource components leave item empty, which is how Close and StopAll pass them
// by.
bool IsItemVoice(const AudioVoice& v) { return !v.item.empty(); }

AudioSound StartItem(const std::string& name, const Vec3* position) {
    auto& state = State();
    if (!state) return {};
    const AudioItem* item = state->catalogue.Find(name);
    if (!item) {
        Log::Warning("Audio item \"" + name + "\" is not in the audio catalogue");
        return {};
    }
    // A name seen for the first time gets 0 from operator[], so an item with three clips plays 0,
    // 1, 2, 0 and so on. The turn is shared by both Play overloads.
    std::size_t& next = state->nextClip[name];
    const AudioClipInfo& clip = item->clips[next % item->clips.size()];
    next = (next + 1) % item->clips.size();
    AudioVoice v;
    v.item = item->name;
    v.file = clip.file;
    v.length = clip.length;
    v.pitch = item->pitch;
    v.baseVolume = item->volume;
    v.loop = item->loop;
    if (position) {
        v.positional = true;
        v.position = *position;
    }
    return AudioSound(AudioMixer::Get().Start(std::move(v)));
}
}  // namespace

// ---- AudioSound ---------------------------------------------------------------------------------

bool AudioSound::IsPlaying() const { return id_ != 0 && AudioMixer::Get().Has(id_); }

float AudioSound::pitch() const {
    // An empty AudioSound has id 0, which no voice carries as ids start at 1, so the lookup gives
    // null and the result is 0.
    auto* v = AudioMixer::Get().Find(id_);
    return v ? v->pitch : 0;
}

void AudioSound::SetPitch(float pitch) {
    // Held at 0.01 or more so that the sound still advances and can end.
    if (auto* v = AudioMixer::Get().Find(id_)) v->pitch = std::max(pitch, 0.01f);
}

float AudioSound::volume() const {
    auto* v = AudioMixer::Get().Find(id_);
    return v ? v->volume : 0;
}

void AudioSound::SetVolume(float volume) {
    if (auto* v = AudioMixer::Get().Find(id_)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

float AudioSound::time() const {
    auto* v = AudioMixer::Get().Find(id_);
    return v ? static_cast<float>(v->time) : 0;
}

void AudioSound::Stop(float fadeOut) {
    if (id_) AudioMixer::Get().Stop(id_, fadeOut);
}

// ---- AudioToolkit -------------------------------------------------------------------------------

void AudioToolkit::Open(AudioCatalogue catalogue) {
    // Sounds of the previous catalogue are stopped before it is replaced, and the new state starts
    // every item at its first clip again.
    Close();
    State() = std::make_unique<ToolkitState>();
    State()->catalogue = std::move(catalogue);
}

bool AudioToolkit::OpenFromContent() {
    AudioCatalogue catalogue;
    std::string error;
    bool ok = AudioCatalogue::LoadFromContent(catalogue, error);
    if (!ok) Log::Error("Audio catalogue not loaded: " + error);
    // After a failed load the toolkit is still open, with no items: DoesInstanceExist is true, and
    // playing a name logs a warning instead of being silently ignored.
    Open(ok ? std::move(catalogue) : AudioCatalogue());
    return ok;
}

void AudioToolkit::Close() {
    if (!State()) return;
    // Stopped without a fade, because item sounds are not meant to outlast the catalogue they came
    // from.
    AudioMixer::Get().StopWhere(IsItemVoice);
    State().reset();
}

bool AudioToolkit::DoesInstanceExist() { return State() != nullptr; }

// The pointer reaches into the open state, so it must not be kept across Open or Close.
const AudioCatalogue* AudioToolkit::Catalogue() { return State() ? &State()->catalogue : nullptr; }

AudioSound AudioToolkit::Play(const std::string& item) { return StartItem(item, nullptr); }

AudioSound AudioToolkit::Play(const std::string& item, const Vec3& worldPosition) {
    return StartItem(item, &worldPosition);
}

bool AudioToolkit::IsPlaying(const std::string& item) {
    if (!State()) return false;
    const auto& voices = AudioMixer::Get().voices();
    return std::any_of(voices.begin(), voices.end(), [&](const AudioVoice& v) { return v.item == item; });
}

void AudioToolkit::Stop(const std::string& item, float fadeOut) {
    // An empty name would match the voices of AudioSource components, whose item is empty, and
    // stop them.
    if (!State() || item.empty()) return;
    AudioMixer::Get().StopWhere([&](const AudioVoice& v) { return v.item == item; }, fadeOut);
}

void AudioToolkit::StopAll(float fadeOut) {
    if (!State()) return;
    AudioMixer::Get().StopWhere(IsItemVoice, fadeOut);
}

float AudioToolkit::GetVolume(const std::string& item) {
    const AudioItem* found = State() ? State()->catalogue.Find(item) : nullptr;
    return found ? found->volume : 0;
}

void AudioToolkit::SetVolume(const std::string& item, float volume) {
    AudioItem* found = State() ? State()->catalogue.Find(item) : nullptr;
    if (!found) return;
    // Changes the open catalogue in memory, so later plays start with this volume too. Sounds
    // already playing get it as baseVolume and keep their own factor: item volume 0.5 with a sound
    // at 0.4 gives a gain of 0.2 before any fade.
    found->volume = std::clamp(volume, 0.0f, 1.0f);
    AudioMixer::Get().ForEachVoice([&](AudioVoice& v) {
        if (v.item == item) v.baseVolume = found->volume;
    });
}

float AudioToolkit::FirstClipLength(const std::string& item) {
    const AudioItem* found = State() ? State()->catalogue.Find(item) : nullptr;
    return found ? found->clips.front().length : 0;
}

}  // namespace arbook
