#pragma once
// The voices that sound now, timed by game time, and the output that hears about them.
//
// Both the audio toolkit (named items) and AudioSource components start voices here. A voice plays its
// clip from `time` to its length at its pitch (a pitch of 2 ends twice as soon) and ends there unless it
// loops; a fade-out lowers its gain linearly and ends it when the fade is over. Voices advance once per
// frame (the audio service, frame step 5, before routines and tweens), never in the frame they start.
//
// The output is the backend: the default one is silent (tests, headless runs); a real one (a mixer on a
// sound device) plugs in with SetOutput and is told when a voice starts, changes and stops.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace arbook {

struct AudioVoice {
    std::uint64_t id = 0;
    std::string item;       // the audio item it plays; empty for an AudioSource's voice
    std::string file;       // the clip's sound file
    double length = 0;      // clip length in seconds at pitch 1
    double time = 0;        // position in the clip, seconds
    double delay = 0;       // seconds left before it starts sounding
    float pitch = 1;
    float baseVolume = 1;   // the item's (or the source's) volume
    float volume = 1;       // this sound's own factor
    bool loop = false;
    bool positional = false;
    Vec3 position{0, 0, 0};
    // Fade-out: the gain goes from fadeFrom to 0 over fadeLength seconds.
    bool fading = false;
    double fadeLength = 0;
    double fadeElapsed = 0;
    float fadeFrom = 1;
    int startFrame = 0;
    bool sounding = false;  // the output has been told it started

    float FadeFactor() const;
    float Gain() const { return baseVolume * volume * FadeFactor(); }
};

// The backend that renders voices. The base class is the silent output.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void VoiceStarted(const AudioVoice&) {}
    // Once per frame for every sounding voice, after it advanced (time, gain, pitch, position).
    virtual void VoiceUpdated(const AudioVoice&) {}
    virtual void VoiceStopped(const AudioVoice&) {}
    // Once per frame after every voice advanced by `dt` seconds of game time (a device without a clock of its
    // own, such as a loopback mixer, renders that much sound here).
    virtual void FrameAdvanced(float /*dt*/) {}
};

class AudioMixer {
public:
    static AudioMixer& Get();

    // Start a voice; returns its id (never 0).
    std::uint64_t Start(AudioVoice voice);
    AudioVoice* Find(std::uint64_t id);
    bool Has(std::uint64_t id) const;
    // Stop at once (fadeOut <= 0) or fade out over fadeOut seconds. A fade never lengthens a fade under way.
    void Stop(std::uint64_t id, float fadeOut = 0);
    void StopWhere(const std::function<bool(const AudioVoice&)>& which, float fadeOut = 0);
    // Advance every voice by dt seconds of game time; ended voices are removed.
    void Advance(float dt);
    const std::vector<AudioVoice>& voices() const { return voices_; }
    // Change voices in place (volumes, pitches, positions); not for starting or stopping them.
    void ForEachVoice(const std::function<void(AudioVoice&)>& fn) {
        for (auto& v : voices_) fn(v);
    }
    // Drop every voice (telling the output).
    void Clear();

    void SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput& output() { return *output_; }

private:
    AudioMixer();
    void StopNow(std::size_t index);
    void StartFade(AudioVoice& v, float fadeOut);

    std::vector<AudioVoice> voices_;
    std::unique_ptr<AudioOutput> output_;
    std::uint64_t nextId_ = 1;
};

}  // namespace arbook
