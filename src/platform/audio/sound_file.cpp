/*
 * Reads sound files through libsndfile, giving either the format alone or the format with all
 * samples. Both public functions open through OpenForReading, which returns a handle only when
 * channel count and sample rate are positive, and both close that handle themselves.
 */
#include "platform/audio/sound_file.h"

#include <sndfile.h>

namespace arbook {
namespace {

SNDFILE* OpenForReading(const std::filesystem::path& file, SF_INFO& sf, std::string& error) {
    sf = SF_INFO{};
    SNDFILE* handle = sf_open(file.c_str(), SFM_READ, &sf);
    if (!handle) {
        // No handle exists after a failed open, so libsndfile is asked for its global error with
        // null.
        error = "cannot open " + file.string() + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    if (sf.channels <= 0 || sf.samplerate <= 0) {
        error = "cannot open " + file.string() + ": no sound in it";
        sf_close(handle);
        return nullptr;
    }
    return handle;
}

SoundFileInfo InfoOf(const SF_INFO& sf) {
    SoundFileInfo info;
    info.channels = sf.channels;
    info.sampleRate = sf.samplerate;
    info.frames = sf.frames;
    // The rate cannot be 0 here, as OpenForReading refused that; 96000 frames at 48000 Hz give 2
    // seconds.
    info.length = static_cast<double>(sf.frames) / sf.samplerate;
    return info;
}

}  // namespace

bool ProbeSoundFile(const std::filesystem::path& file, SoundFileInfo& info, std::string& error) {
    SF_INFO sf;
    SNDFILE* handle = OpenForReading(file, sf, error);
    if (!handle) return false;
    info = InfoOf(sf);
    sf_close(handle);
    return true;
}

bool ReadSoundFile(const std::filesystem::path& file, SoundData& data, std::string& error) {
    SF_INFO sf;
    SNDFILE* handle = OpenForReading(file, sf, error);
    if (!handle) return false;
    data.info = InfoOf(sf);
    data.samples.assign(static_cast<std::size_t>(sf.frames) * static_cast<std::size_t>(sf.channels), 0);
    sf_count_t got = sf_readf_short(handle, data.samples.data(), sf.frames);
    sf_close(handle);
    // A negative count would become a huge size in the resize below. With 600 stereo frames read
    // of 1000 announced, 1200 samples remain.
    if (got < 0) got = 0;
    // A file shorter than its header says plays what it has.
    data.samples.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(sf.channels));
    data.info.frames = got;
    data.info.length = static_cast<double>(got) / sf.samplerate;
    return true;
}

}  // namespace arbook
