/*
 * Plays mixer voices through OpenAL: a started voice gets its clip's cached buffer and a new
 * source, updates rewrite that source's settings, and a stop deletes it. A voice whose clip or
 * source failed has no entry in the source map, so later calls for it do nothing. The current
 * context is state shared by the whole process, so methods that touch sources select their own
 * context first. A loopback device mixes only when asked: FrameAdvanced turns game time into a
 * number of sample frames and Render pulls them into memory.
 */
#include "platform/audio/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/sound_file.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace arbook {
namespace {

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

}  // namespace

std::unique_ptr<OpenAlOutput> OpenAlOutput::Open(Device device, std::string& error) {
    std::unique_ptr<OpenAlOutput> out(new OpenAlOutput());
    if (device == Device::System) {
        ALCdevice* d = alcOpenDevice(nullptr);
        if (!d) {
            error = "no sound device";
            return nullptr;
        }
        // Stored before the context is tried: if that fails, the early return destroys out, whose
        // destructor closes the device and skips the context steps because context_ is still null.
        out->device_ = d;
        const ALCchar* name = alcGetString(d, ALC_DEVICE_SPECIFIER);
        out->deviceName_ = name ? name : "default";
        ALCcontext* c = alcCreateContext(d, nullptr);
        if (!c) {
            error = "the sound device " + out->deviceName_ + " refused a context";
            return nullptr;
        }
        out->context_ = c;
    } else {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            error = "OpenAL has no loopback device (ALC_SOFT_loopback)";
            return nullptr;
        }
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        ALCdevice* d = openLoopback ? openLoopback(nullptr) : nullptr;
        if (!d || !render) {
            error = "the OpenAL loopback device does not open";
            return nullptr;
        }
        out->device_ = d;
        out->loopback_ = true;
        out->deviceName_ = "loopback";
        out->renderSamples_ = reinterpret_cast<void (*)(void*, void*, int)>(render);
        // Key and value pairs ended by 0. The format must match what FrameAdvanced allocates for
        // Render, two floats a frame, and the rate must match the one it uses to convert time to
        // frames.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                ALC_FREQUENCY, kLoopbackRate, 0};
        ALCcontext* c = alcCreateContext(d, attrs);
        if (!c) {
            error = "the OpenAL loopback device refused stereo float at 48 kHz";
            return nullptr;
        }
        out->context_ = c;
    }
    alcMakeContextCurrent(Ctx(out->context_));
    // The distance model belongs to the current context, so it can only be set after the context
    // is selected.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return out;
}

namespace {

// Whether a system device could exist: a sound server or an ALSA card (or drivers chosen by the user).
// Without one, asking OpenAL only fills the terminal with the drivers' complaints.
bool MaySoundCardExist() {
    if (std::getenv("ALSOFT_DRIVERS")) return true;
    std::error_code ec;
    if (std::getenv("PULSE_SERVER")) return true;
    // The error_code overload turns a path that cannot be checked into "not there" instead of an
    // exception.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"))
        if (std::filesystem::exists(std::filesystem::path(run) / "pulse/native", ec) ||
            std::filesystem::exists(std::filesystem::path(run) / "pipewire-0", ec))
            return true;
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    // A missing file makes getline fail and counts as no card, as does a first line that is empty
    // or says "no soundcards".
    return std::getline(cards, line) && line.find("no soundcards") == std::string::npos && !line.empty();
}

}  // namespace

std::unique_ptr<OpenAlOutput> OpenAlOutput::OpenBest(std::string& error) {
    // Kept as the reason when the probe finds nothing and Open is not called; otherwise a failing
    // Open overwrites it.
    std::string systemError = "no sound card";
    if (MaySoundCardExist())
        if (auto out = Open(Device::System, systemError)) return out;
    std::string loopError;
    if (auto out = Open(Device::Loopback, loopError)) return out;
    error = systemError + "; " + loopError;
    return nullptr;
}

// The order matters: OpenAL refuses to delete a buffer still attached to a source, so sources go
// first. The context is then released before it is destroyed, and the device closes last.
OpenAlOutput::~OpenAlOutput() {
    if (context_) {
        alcMakeContextCurrent(Ctx(context_));
        for (auto& [id, source] : sources_) {
            alSourceStop(source);
            alDeleteSources(1, &source);
        }
        for (auto& [file, buffer] : buffers_)
            if (buffer) alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Ctx(context_));
    }
    if (device_) alcCloseDevice(Dev(device_));
}

// Needs the context to be current already, which VoiceStarted sees to. A failure is cached as 0
// too, so a bad clip is neither read nor warned about again.
unsigned OpenAlOutput::BufferFor(const std::string& file) {
    auto found = buffers_.find(file);
    if (found != buffers_.end()) return found->second;
    SoundData data;
    std::string error;
    ALuint buffer = 0;
    if (!ReadSoundFile(Paths::Content() / file, data, error)) {
        Log::Warning("Audio clip \"" + file + "\" cannot be played: " + error);
    } else if (data.info.channels > 2) {
        Log::Warning("Audio clip \"" + file + "\" cannot be played: more than two channels");
    } else {
        alGenBuffers(1, &buffer);
        // The size is in bytes, not samples: one second of stereo at 44100 Hz is 88200 samples, so
        // 176400 bytes.
        alBufferData(buffer, data.info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data.samples.data(),
                     static_cast<ALsizei>(data.samples.size() * sizeof(std::int16_t)), data.info.sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("Audio clip \"" + file + "\" cannot be played: the device refused its samples");
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
    buffers_[file] = buffer;
    return buffer;
}

void OpenAlOutput::Apply(unsigned source, const AudioVoice& voice) {
    // OpenAL rejects a negative gain and a pitch that is not positive, so both are brought into
    // range first; a pitch of 0 plays at 0.01.
    alSourcef(source, AL_GAIN, std::max(0.0f, voice.Gain()));
    alSourcef(source, AL_PITCH, std::clamp(voice.pitch, 0.01f, 100.0f));
    alSourcei(source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
    if (voice.positional) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, voice.position.x, voice.position.y, voice.position.z);
    } else {
        // A position relative to the listener, at zero, keeps the voice at the listener wherever
        // that is, so distance does not weaken it.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
    }
}

void OpenAlOutput::VoiceStarted(const AudioVoice& voice) {
    alcMakeContextCurrent(Ctx(context_));
    ALuint buffer = BufferFor(voice.file);
    if (!buffer) return;
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return;  // out of sources: this voice stays silent
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    Apply(source, voice);
    // Set once the buffer is attached and before playing, so a voice that starts partway is not
    // heard from its beginning.
    if (voice.time > 0) alSourcef(source, AL_SEC_OFFSET, static_cast<float>(voice.time));
    alSourcePlay(source);
    sources_[voice.id] = source;
}

void OpenAlOutput::VoiceUpdated(const AudioVoice& voice) {
    auto found = sources_.find(voice.id);
    if (found == sources_.end()) return;
    alcMakeContextCurrent(Ctx(context_));
    Apply(found->second, voice);
}

void OpenAlOutput::VoiceStopped(const AudioVoice& voice) {
    auto found = sources_.find(voice.id);
    if (found == sources_.end()) return;
    alcMakeContextCurrent(Ctx(context_));
    alSourceStop(found->second);
    alDeleteSources(1, &found->second);
    sources_.erase(found);
}

// The negated test also turns away a NaN step. Whole frames are rendered and the fraction is
// carried, so rounding does not add up: a step of 0.0167 s is about 801.6 frames, so 801 are
// rendered and 0.6 kept; the next equal step reaches 802.2 and renders 802.
void OpenAlOutput::FrameAdvanced(float dt) {
    if (!loopback_ || !(dt > 0)) return;
    pendingFrames_ += static_cast<double>(dt) * kLoopbackRate;
    int frames = static_cast<int>(pendingFrames_);
    pendingFrames_ -= frames;
    // Two floats a frame, so 801 frames need 1602. A step too short for one frame leaves this
    // empty and the peak at 0.
    scratch_.resize(static_cast<std::size_t>(frames) * 2);
    Render(scratch_.data(), frames);
    float peak = 0;
    for (float s : scratch_) peak = std::max(peak, std::fabs(s));
    lastPeak_ = peak;
}

void OpenAlOutput::Render(float* out, int frames) {
    if (!loopback_ || frames <= 0) return;
    alcMakeContextCurrent(Ctx(context_));
    renderSamples_(device_, out, frames);
}

// Asks OpenAL for each source's state rather than counting the map, because a source that has
// reached its clip's end stays in the map until VoiceStopped.
int OpenAlOutput::PlayingSources() const {
    alcMakeContextCurrent(Ctx(context_));
    int playing = 0;
    for (const auto& [id, source] : sources_) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) ++playing;
    }
    return playing;
}

}  // namespace arbook
