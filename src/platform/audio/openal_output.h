#pragma once
// The sound device output: the mixer's voices played by OpenAL Soft, their clips read with libsndfile.
//
// Each sounding voice is one OpenAL source on the clip's buffer (a clip file is read once and kept). Gain,
// pitch, looping and position follow the voice every frame; the mixer stays the one that decides when a
// voice ends, so the device never changes the game's timing.
//
// Where there is no sound card, the loopback device (ALC_SOFT_loopback) mixes the same voices into memory:
// each frame renders exactly the frame's game time of sound, so a run without a device keeps its timing
// and the mix can be inspected (peak level) or recorded.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"

namespace arbook {

class OpenAlOutput : public AudioOutput {
public:
    enum class Device { System, Loopback };
    static constexpr int kLoopbackRate = 48000;

    // Open the system's default sound device, or the in-memory loopback mixer; null with the reason.
    static std::unique_ptr<OpenAlOutput> Open(Device device, std::string& error);
    // The system's device where there is one, else the loopback mixer; null with the reason when neither opens.
    static std::unique_ptr<OpenAlOutput> OpenBest(std::string& error);
    ~OpenAlOutput() override;

    bool loopback() const { return loopback_; }
    const std::string& deviceName() const { return deviceName_; }

    void VoiceStarted(const AudioVoice& voice) override;
    void VoiceUpdated(const AudioVoice& voice) override;
    void VoiceStopped(const AudioVoice& voice) override;
    void FrameAdvanced(float dt) override;

    // Loopback: mix the next `frames` stereo frames into `out` (2 floats a frame). Nothing on a system device.
    void Render(float* out, int frames);
    // Loopback: the highest absolute sample of the sound rendered in the last frame (0: silence).
    float lastPeak() const { return lastPeak_; }
    // Sources the device plays now.
    int PlayingSources() const;
    // Clips read so far, and the ones that could not be read.
    std::size_t clipsLoaded() const { return buffers_.size(); }

private:
    OpenAlOutput() = default;
    unsigned BufferFor(const std::string& file);
    void Apply(unsigned source, const AudioVoice& voice);

    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    bool loopback_ = false;
    std::string deviceName_;
    void (*renderSamples_)(void*, void*, int) = nullptr;
    std::map<std::string, unsigned> buffers_;      // clip file -> buffer (0: unreadable, warned once)
    std::map<std::uint64_t, unsigned> sources_;    // voice id -> source
    std::vector<float> scratch_;
    float lastPeak_ = 0;
    double pendingFrames_ = 0;  // fraction of a sample frame carried to the next render
};

}  // namespace arbook
