#pragma once
// What a video player shows, and the decoder behind it.
//
// The test backend (the default) is synthetic: it opens any clip and reports frame numbers and sizes,
// without pixels. The real backend (FFmpeg, ffmpeg_decoder.h) plugs in with SetVideoDecoderFactory and fills
// VideoFrame::pixels; the player shows them through its external texture, which the rendering
// backend uploads only when the decoder handed a new buffer (a decoder keeps the buffer of a frame it has
// already decoded).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/pixel_buffer.h"

namespace arbook {

class VideoClip;

// The picture a player shows now.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::int64_t index = 0;  // frame number in the clip
    double time = 0;         // seconds into the clip
    SharedPixels pixels;     // the decoded picture (RGBA, rows from the top); none in the synthetic decoder
};

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    // Open a clip for playing; false with the reason.
    virtual bool Open(const VideoClip& clip, std::string& error) = 0;
    // Fill `frame` with the picture at `seconds` into the clip.
    virtual void Decode(double seconds, VideoFrame& frame) = 0;
    // Why the clip stopped decoding after it opened (a broken stream); empty while it is well.
    virtual std::string failure() const { return {}; }
};

using VideoDecoderFactory = std::function<std::unique_ptr<VideoDecoder>()>;

// Which decoder players use from now on; an empty factory puts the synthetic one back.
void SetVideoDecoderFactory(VideoDecoderFactory factory);
std::unique_ptr<VideoDecoder> MakeVideoDecoder();

}  // namespace arbook
