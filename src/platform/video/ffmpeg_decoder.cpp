/*
 * Plays a clip by letting a worker thread stay one frame ahead of the time asked for. OpenFile
 * decodes the first frame and starts the worker; Decode and WaitFor set target_ and wake it, and
 * Work moves shown_ and ahead_ until they enclose that time. mutex_ guards the target, both frames
 * and the status flags, while decoding itself runs with the lock released.
 */
#include "platform/video/ffmpeg_decoder.h"

#include <cmath>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/video/video_clip.h"

namespace arbook {
namespace {
// A frame shows from its own time on (like the synthetic decoder's frame numbers); this absorbs rounding.
constexpr double kSlack = 1e-6;
}  // namespace

FfmpegVideoDecoder::~FfmpegVideoDecoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep. The join keeps the members alive until the thread is gone.
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool FfmpegVideoDecoder::Open(const VideoClip& clip, std::string& error) {
    if (clip.file.empty()) {
        error = "the clip names no file";
        return false;
    }
    if (!OpenFile(Paths::Content() / clip.file, error)) return false;
    // The player keeps the sidecar's length (its end and loops); a file of another length is worth a word.
    const double fileLength = reader_.duration();
    // Allows one frame plus a millisecond: at 30 fps a difference of 0.03 s is silent and 0.05 s
    // is logged.
    if (fileLength > 0 && std::fabs(fileLength - clip.length) > 1.0 / rate_ + 1e-3) {
        char text[96];
        std::snprintf(text, sizeof text, "the description says %.3g s, the file is %.3g s long", clip.length, fileLength);
        Log::Warning("Video clip \"" + clip.path + "\": " + text);
    }
    return true;
}

bool FfmpegVideoDecoder::OpenFile(const std::filesystem::path& file, std::string& error) {
    if (!reader_.Open(file, error)) return false;
    std::string why;
    if (!reader_.Next(shown_.pixels, shown_.time, why)) {
        error = why.empty() ? "the clip has no frames" : why;
        return false;
    }
    width_ = reader_.width();
    height_ = reader_.height();
    rate_ = reader_.frameRate() > 0 ? reader_.frameRate() : 30;
    // Started last, so the first frame, size and rate are set before the worker runs. An object
    // opens one file: assigning over a joinable thread ends the program.
    worker_ = std::thread([this] { Work(); });
    return true;
}

bool FfmpegVideoDecoder::ReadyFor(double seconds) const {
    // A failure counts as ready, since no better frame will come and waiters would otherwise sit
    // out their timeout.
    if (!failure_.empty()) return true;
    if (shown_.time > seconds + kSlack) return false;  // a rewind is under way
    // At 25 fps and 1.0 s, shown 0.96 with ahead 1.0 is not ready; shown 1.0 with ahead 1.04 is.
    return ended_ || (haveAhead_ && ahead_.time > seconds + kSlack);
}

// Takes one step per pass (rewind, show, decode or sleep), then reads the target again, so a
// change made during decoding is noticed. Jumps forward are decoded through: 0 to 1 s at 30 fps
// passes about 30 frames.
void FfmpegVideoDecoder::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        if (!failure_.empty()) {
            wake_.wait(lock, [this] { return stop_; });
            break;
        }
        const double target = target_;
        std::string error;
        if (shown_.time > target + kSlack) {  // the player went back: start over and walk forward
            lock.unlock();
            // Decoded into a local, so Decode can go on showing the old frame meanwhile.
            Decoded first;
            bool ok = reader_.Rewind(error) && reader_.Next(first.pixels, first.time, error);
            lock.lock();
            if (!ok) failure_ = error.empty() ? "the clip has no frames" : error;
            else shown_ = std::move(first);
            haveAhead_ = false;
            ended_ = false;
            ready_.notify_all();
            continue;
        }
        if (haveAhead_ && ahead_.time <= target + kSlack) {
            shown_ = std::move(ahead_);
            haveAhead_ = false;
            ready_.notify_all();
            continue;
        }
        if (!haveAhead_ && !ended_) {
            lock.unlock();
            Decoded next;
            bool ok = reader_.Next(next.pixels, next.time, error);
            lock.lock();
            if (ok) {
                ahead_ = std::move(next);
                haveAhead_ = true;
            } else if (!error.empty()) {
                failure_ = error;
            } else {
                ended_ = true;
            }
            ready_.notify_all();
            continue;
        }
        wake_.wait(lock, [&] { return stop_ || target_ != target; });
    }
}

void FfmpegVideoDecoder::Decode(double seconds, VideoFrame& frame) {
    // Must precede the lock, because WaitFor takes the same non-recursive mutex. Its result is
    // ignored: after a timeout the current frame is shown.
    if (lockstep_) WaitFor(seconds);
    std::lock_guard<std::mutex> lock(mutex_);
    if (target_ != seconds) {
        target_ = seconds;
        wake_.notify_all();
    }
    frame.width = width_;
    frame.height = height_;
    frame.time = shown_.time;
    // Rounded, since a time such as 0.4999 s at 30 fps means frame 15, not 14.
    frame.index = static_cast<std::int64_t>(std::llround(shown_.time * rate_));
    frame.pixels = shown_.pixels;
}

bool FfmpegVideoDecoder::WaitFor(double seconds, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (target_ != seconds) {
        target_ = seconds;
        wake_.notify_all();
    }
    // Returns at once if the frame is already there. After a timeout the target stays set and the
    // worker carries on towards it.
    return ready_.wait_for(lock, timeout, [&] { return ReadyFor(seconds); });
}

std::string FfmpegVideoDecoder::failure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

}  // namespace arbook
