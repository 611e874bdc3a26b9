/*
 * Supplies the decoders that players use, from the installed factory or else a synthetic one. The
 * synthetic decoder takes size and rate from the clip when opened, then works out frame numbers
 * from the time alone.
 */
#include "platform/video/video_decoder.h"

#include <algorithm>
#include <cmath>

#include "platform/video/video_clip.h"

namespace arbook {

namespace {
class SyntheticDecoder : public VideoDecoder {
public:
    bool Open(const VideoClip& clip, std::string&) override {
        width_ = clip.width;
        height_ = clip.height;
        rate_ = clip.frameRate;
        // The last valid frame number: 1275 frames end at 1274, and no frames still gives 0.
        last_ = std::max<std::int64_t>(clip.frameCount() - 1, 0);
        return true;
    }
    void Decode(double seconds, VideoFrame& frame) override {
        frame.width = width_;
        frame.height = height_;
        frame.time = seconds;
        // Clamped in floating point first: a cast of a value beyond 64 bits is undefined.
        const double at = std::clamp(std::floor(seconds * rate_ + 1e-6), 0.0, static_cast<double>(last_));
        // A NaN time passes through the clamp unchanged, so it is caught here and shows frame 0.
        frame.index = std::isfinite(at) ? static_cast<std::int64_t>(at) : 0;
    }

private:
    int width_ = 0, height_ = 0;
    double rate_ = 30;
    std::int64_t last_ = 0;
};

VideoDecoderFactory& Factory() {
    static VideoDecoderFactory factory;
    return factory;
}
}  // namespace

void SetVideoDecoderFactory(VideoDecoderFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<VideoDecoder> MakeVideoDecoder() {
    if (Factory()) return Factory()();
    return std::make_unique<SyntheticDecoder>();
}

}  // namespace arbook
