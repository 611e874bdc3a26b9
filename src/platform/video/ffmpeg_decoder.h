#pragma once
// The player's decoder for real clips: FFmpeg on a worker thread.
//
// Open() reads the file's header and decodes the first frame on the calling thread, so a missing or broken
// clip is refused at once with its reason (the player logs it). After that a worker decodes one frame ahead
// of the time the player asks for; Decode() never waits in the default mode: it shows the newest frame the
// worker has whose time has come. A player that goes back (a loop, a stop and a new play, SetTime) makes
// the worker rewind. A stream that breaks later is reported through failure().
//
// Lockstep mode (headless or recorded runs, benchmarks) makes Decode() wait, up to a timeout, for the exact
// frame, so a run shows the same frames every time.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/video/ffmpeg_clip.h"
#include "platform/video/video_decoder.h"

namespace arbook {

class FfmpegVideoDecoder : public VideoDecoder {
public:
    static constexpr std::chrono::milliseconds kLockstepTimeout{2000};

    explicit FfmpegVideoDecoder(bool lockstep = false) : lockstep_(lockstep) {}
    ~FfmpegVideoDecoder() override;

    // The clip's file below the content folder.
    bool Open(const VideoClip& clip, std::string& error) override;
    // Open a file by its path (tools and benchmarks).
    bool OpenFile(const std::filesystem::path& file, std::string& error);
    void Decode(double seconds, VideoFrame& frame) override;
    std::string failure() const override;

    // Ask for the frame at `seconds` and wait until the worker has it (or the clip ended or broke);
    // false after the timeout.
    bool WaitFor(double seconds, std::chrono::milliseconds timeout = kLockstepTimeout);
    int width() const { return width_; }
    int height() const { return height_; }
    double frameRate() const { return rate_; }

private:
    struct Decoded {
        SharedPixels pixels;
        double time = 0;
    };
    void Work();
    bool ReadyFor(double seconds) const;  // with the lock held

    bool lockstep_;
    FfmpegClipReader reader_;
    int width_ = 0, height_ = 0;
    double rate_ = 30;
    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;   // the worker: a new target or the end
    std::condition_variable ready_;  // waiters: a frame arrived
    double target_ = 0;
    bool stop_ = false;
    Decoded shown_;
    Decoded ahead_;
    bool haveAhead_ = false;
    bool ended_ = false;
    std::string failure_;
};

}  // namespace arbook
