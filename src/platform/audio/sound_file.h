#pragma once
// Sound files (WAV, OGG Vorbis, FLAC) read with libsndfile: the length for the catalogue and the samples
// for a device mixer.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace arbook {

struct SoundFileInfo {
    double length = 0;  // seconds
    int channels = 0;
    int sampleRate = 0;
    std::int64_t frames = 0;
};

struct SoundData {
    SoundFileInfo info;
    std::vector<std::int16_t> samples;  // interleaved, info.channels per frame
};

// The file's length and format; false with the reason ("cannot open ...: ...").
bool ProbeSoundFile(const std::filesystem::path& file, SoundFileInfo& info, std::string& error);
// The whole file as 16-bit samples; false with the reason.
bool ReadSoundFile(const std::filesystem::path& file, SoundData& data, std::string& error);

}  // namespace arbook
