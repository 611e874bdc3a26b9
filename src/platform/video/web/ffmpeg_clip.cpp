// The browser build has no FFmpeg: clip files are not decoded (a clip shows the synthetic decoder's frames)
// and nothing is recorded. Opening one says so; nothing else is reached without an open file.
#include "platform/video/ffmpeg_clip.h"

namespace arbook {

struct FfmpegClipReader::State {};
struct FfmpegClipWriter::State {};

namespace {
const char* kNoFfmpeg = "the browser build decodes and records no video files (FFmpeg is not in it)";
}

FfmpegClipReader::FfmpegClipReader() = default;
FfmpegClipReader::~FfmpegClipReader() = default;
bool FfmpegClipReader::Open(const std::filesystem::path&, std::string& error) {
    error = kNoFfmpeg;
    return false;
}
int FfmpegClipReader::width() const { return 0; }
int FfmpegClipReader::height() const { return 0; }
double FfmpegClipReader::frameRate() const { return 0; }
double FfmpegClipReader::duration() const { return 0; }
bool FfmpegClipReader::Next(SharedPixels&, double&, std::string& error) {
    error = kNoFfmpeg;
    return false;
}
bool FfmpegClipReader::Rewind(std::string& error) {
    error = kNoFfmpeg;
    return false;
}

FfmpegClipWriter::FfmpegClipWriter() = default;
FfmpegClipWriter::~FfmpegClipWriter() = default;
bool FfmpegClipWriter::Open(const std::filesystem::path&, int, int, int, std::string& error) {
    error = kNoFfmpeg;
    return false;
}
bool FfmpegClipWriter::Write(const PixelBuffer&, std::string& error) {
    error = kNoFfmpeg;
    return false;
}
bool FfmpegClipWriter::Close(std::string&) { return true; }

}  // namespace arbook
