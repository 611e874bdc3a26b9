#pragma once
// The audio toolkit: plays the named audio items of the catalogue (content/audio/catalogue.json).
//
// It is a process-wide singleton, open from start-up (the app opens it with the content's catalogue) and
// kept across scene loads, so a sound goes on while scenes change until something stops it. Every call is
// safe while it is not open: it then plays nothing and reports nothing playing (DoesInstanceExist tells).
//
// Each play starts a new sound of the item; an item with several clips plays them in turn. A name that is
// not in the catalogue logs one warning per play and plays nothing.
#include <cstdint>
#include <string>

#include "platform/audio/audio_catalogue.h"
#include "platform/core/math.h"

namespace arbook {

// One sound that a play started. It stays valid while the sound plays; afterwards every call is a no-op.
class AudioSound {
public:
    AudioSound() = default;
    explicit AudioSound(std::uint64_t voiceId) : id_(voiceId) {}

    explicit operator bool() const { return IsPlaying(); }
    bool IsPlaying() const;
    std::uint64_t id() const { return id_; }
    float pitch() const;
    // Pitch scales the playback rate (and so the time it takes); kept above 0.
    void SetPitch(float pitch);
    // The sound's own volume factor (0..1), on top of the item's volume.
    float volume() const;
    void SetVolume(float volume);
    // Seconds into its clip.
    float time() const;
    void Stop(float fadeOut = 0);

private:
    std::uint64_t id_ = 0;
};

class AudioToolkit {
public:
    // Open with a catalogue (replacing an open one and stopping its sounds).
    static void Open(AudioCatalogue catalogue);
    // Open with content/audio/catalogue.json; a bad or missing file logs one error and opens an empty catalogue.
    static bool OpenFromContent();
    // Stop every sound and close.
    static void Close();
    static bool DoesInstanceExist();
    // The open catalogue (null when closed).
    static const AudioCatalogue* Catalogue();

    // Play an item; the sound just started (empty for an unknown item or a closed toolkit).
    static AudioSound Play(const std::string& item);
    // Play an item from a world position.
    static AudioSound Play(const std::string& item, const Vec3& worldPosition);
    // Any sound of the item still playing (a sound fading out still plays).
    static bool IsPlaying(const std::string& item);
    // Stop every sound of the item, at once or fading out over fadeOut seconds.
    static void Stop(const std::string& item, float fadeOut = 0);
    // Stop every sound of every item, at once or fading out. AudioSource components are not touched.
    static void StopAll(float fadeOut = 0);
    // The item's volume (0..1; 0 for an unknown item). Writing it changes its sounds that play now.
    static float GetVolume(const std::string& item);
    static void SetVolume(const std::string& item, float volume);
    // Seconds of the item's first clip (0 for an unknown item).
    static float FirstClipLength(const std::string& item);
};

}  // namespace arbook
