#pragma once
// Video files through FFmpeg: a reader that decodes a clip's frames to RGBA pixel buffers (libavformat,
// libavcodec, libswscale), and a writer that encodes RGBA frames into an MP4 file (H.264 where the
// encoder is installed, MPEG-4 Part 2 otherwise). Both are plain synchronous objects; the player's decoder
// (ffmpeg_decoder.h) runs the reader on a worker.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/pixel_buffer.h"

namespace arbook {

class FfmpegClipReader {
public:
    FfmpegClipReader();
    ~FfmpegClipReader();
    FfmpegClipReader(const FfmpegClipReader&) = delete;
    FfmpegClipReader& operator=(const FfmpegClipReader&) = delete;

    // Open the file's first video stream; false with a reason a person can act on.
    bool Open(const std::filesystem::path& file, std::string& error);
    int width() const;
    int height() const;
    double frameRate() const;
    double duration() const;  // seconds; 0 when the file does not say

    // The next frame in file order as RGBA (rows from the top) and its time in seconds; false at the end
    // of the clip (error empty) or on a broken stream (error says why).
    bool Next(SharedPixels& pixels, double& seconds, std::string& error);
    // Go back to the clip's start.
    bool Rewind(std::string& error);

private:
    struct State;
    std::unique_ptr<State> s_;
};

class FfmpegClipWriter {
public:
    FfmpegClipWriter();
    ~FfmpegClipWriter();  // closes the file if still open
    FfmpegClipWriter(const FfmpegClipWriter&) = delete;
    FfmpegClipWriter& operator=(const FfmpegClipWriter&) = delete;

    // Start a file of this size (even sides) and frame rate; false with the reason.
    bool Open(const std::filesystem::path& file, int width, int height, int fps, std::string& error);
    // Add one frame (RGBA or RGB, either row order, of the opened size); false with the reason.
    bool Write(const PixelBuffer& frame, std::string& error);
    // Finish the file; false with the reason.
    bool Close(std::string& error);
    const std::string& codecName() const { return codec_; }
    std::int64_t framesWritten() const { return frames_; }

private:
    struct State;
    std::unique_ptr<State> s_;
    std::string codec_;
    std::int64_t frames_ = 0;
};

}  // namespace arbook
