/*
 * Keeps the list of live voices and moves them through delay, sounding, optional fade and removal,
 * reporting to the output along the way. Start appends a voice and hands out its id; callers keep
 * the id, since references into the vector do not survive additions and removals. Advance does the
 * timing, and voices leave the list through StopNow, whether they ended or were stopped.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"

namespace arbook {

float AudioVoice::FadeFactor() const {
    if (!fading) return 1;
    if (fadeLength <= 0) return 0;
    // Linear from fadeFrom to 0: with fadeLength 2, fadeElapsed 0.5 and fadeFrom 0.8 the factor is
    // 0.75 * 0.8 = 0.6.
    double left = 1.0 - fadeElapsed / fadeLength;
    return static_cast<float>(std::clamp(left, 0.0, 1.0)) * fadeFrom;
}

AudioMixer::AudioMixer() : output_(std::make_unique<AudioOutput>()) {}

AudioMixer& AudioMixer::Get() {
    static AudioMixer* mixer = new AudioMixer();  // lives for the process, like the engine
    return *mixer;
}

std::uint64_t AudioMixer::Start(AudioVoice voice) {
    voice.id = nextId_++;
    voice.startFrame = Time::frameCount;
    voice.sounding = false;
    voices_.push_back(std::move(voice));
    AudioVoice& v = voices_.back();
    if (v.delay <= 0) {
        v.sounding = true;
        output_->VoiceStarted(v);
    }
    return v.id;
}

AudioVoice* AudioMixer::Find(std::uint64_t id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

bool AudioMixer::Has(std::uint64_t id) const {
    return std::any_of(voices_.begin(), voices_.end(), [id](const AudioVoice& v) { return v.id == id; });
}

void AudioMixer::StopNow(std::size_t index) {
    // The voice is moved out and erased first, so the output is told about a voice that is no
    // longer listed. A voice still in its delay was not announced as started, so its stop is not
    // reported either.
    AudioVoice v = std::move(voices_[index]);
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
    if (v.sounding) output_->VoiceStopped(v);
}

void AudioMixer::StartFade(AudioVoice& v, float fadeOut) {
    // With 0.3 s left of a running fade, a request for 1 s is ignored, while one for 0.1 s takes
    // over.
    if (v.fading && v.fadeLength - v.fadeElapsed <= fadeOut) return;
    // Read before the fields change, so a new fade continues from the present gain instead of
    // jumping back to full.
    v.fadeFrom = v.FadeFactor();
    v.fading = true;
    v.fadeLength = fadeOut;
    v.fadeElapsed = 0;
}

void AudioMixer::Stop(std::uint64_t id, float fadeOut) {
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].id != id) continue;
        // A sound that has not started yet has nothing to fade.
        if (fadeOut <= 0 || !voices_[i].sounding) StopNow(i);
        else StartFade(voices_[i], fadeOut);
        return;
    }
}

void AudioMixer::StopWhere(const std::function<bool(const AudioVoice&)>& which, float fadeOut) {
    // Ids are gathered first because Stop can erase from voices_ while it is being walked.
    std::vector<std::uint64_t> ids;
    for (const auto& v : voices_)
        if (which(v)) ids.push_back(v.id);
    for (auto id : ids) Stop(id, fadeOut);
}

void AudioMixer::Advance(float dt) {
    const double step = dt;
    std::vector<std::uint64_t> ended;
    for (auto& v : voices_) {
        if (v.startFrame == Time::frameCount) continue;  // started in this frame
        double run = step;
        if (v.delay > 0) {
            v.delay -= run;
            if (v.delay > Time::kEpsilon) continue;
            // The part of the step left after the delay ran out is played now: 0.010 s of delay
            // and a 0.016 s step leave 0.006 s to run.
            run = std::max(0.0, -v.delay);
            v.delay = 0;
            v.sounding = true;
            output_->VoiceStarted(v);
        }
        v.time += run * v.pitch;
        bool done = false;
        if (v.time >= v.length - Time::kEpsilon) {
            if (v.loop && v.length > 0) {
                // Keeps the overshoot, so a 4.4 s loop at 4.5 goes on from 0.1. A time just short
                // of the end passes through fmod unchanged, and the next line turns it into 0.
                v.time = std::fmod(v.time, v.length);
                if (v.length - v.time < Time::kEpsilon) v.time = 0;
            } else {
                v.time = v.length;
                done = true;
            }
        }
        if (v.fading) {
            v.fadeElapsed += run;
            if (v.fadeElapsed >= v.fadeLength - Time::kEpsilon) done = true;
        }
        // Removal waits until the loop is over, since erasing here would invalidate it.
        if (done) ended.push_back(v.id);
        else output_->VoiceUpdated(v);
    }
    for (auto id : ended)
        for (std::size_t i = 0; i < voices_.size(); ++i)
            if (voices_[i].id == id) {
                StopNow(i);
                break;
            }
    output_->FrameAdvanced(dt);
}

void AudioMixer::Clear() {
    while (!voices_.empty()) StopNow(voices_.size() - 1);
}

void AudioMixer::SetOutput(std::unique_ptr<AudioOutput> output) {
    // A null output brings back the silent one, so output_ can be dereferenced without a check.
    output_ = output ? std::move(output) : std::make_unique<AudioOutput>();
}

}  // namespace arbook
