/*
 * Reads a clip's JSON description and checks that its numbers are in range. Parse works through a
 * callback given to the shared description reader and fills a local clip, which reaches the caller
 * only when the whole text was good.
 */
#include "platform/video/video_clip.h"

#include <cmath>

#include "platform/audio/media_description.h"

namespace arbook {

// A part of a frame counts as a frame: 1.01 s at 25 fps is 25.25, so 26. The 1e-9 keeps a product
// that rounding left just above a whole number from gaining one more.
std::int64_t VideoClip::frameCount() const {
    return static_cast<std::int64_t>(std::ceil(length * frameRate - 1e-9));
}

bool VideoClip::Parse(const std::string& text, const std::string& file, VideoClip& out, std::string& error) {
    VideoClip clip;
    bool ok = media::ReadDescription(text, file, [&](const nlohmann::json& root, const ReadContext& ctx) {
        media::OnlyKeys(root, ctx, {"format", "file", "length", "width", "height", "frameRate"});
        media::ReadKey(root, ctx, "file", clip.file, true);
        media::ReadKey(root, ctx, "length", clip.length, true);
        // Bounded so that frame numbers (length x frameRate) stay well inside 64 bits.
        if (!(clip.length > 0)) ctx.At("length").Fail("a length in seconds above 0", root["length"]);
        // Together with the limit of 1000 frames per second this allows at most 1e9 frames.
        if (clip.length > 1e6) ctx.At("length").Fail("a length of at most 1000000 seconds", root["length"]);
        media::ReadKey(root, ctx, "width", clip.width, true);
        if (clip.width <= 0) ctx.At("width").Fail("a width in pixels above 0", root["width"]);
        if (clip.width > 16384) ctx.At("width").Fail("a width of at most 16384 pixels", root["width"]);
        media::ReadKey(root, ctx, "height", clip.height, true);
        if (clip.height <= 0) ctx.At("height").Fail("a height in pixels above 0", root["height"]);
        if (clip.height > 16384) ctx.At("height").Fail("a height of at most 16384 pixels", root["height"]);
        media::ReadKey(root, ctx, "frameRate", clip.frameRate);
        // Written as a negation so that NaN is refused too; a test for <= 0 would let it through.
        if (!(clip.frameRate > 0)) ctx.At("frameRate").Fail("frames per second above 0", root["frameRate"]);
        if (clip.frameRate > 1000) ctx.At("frameRate").Fail("at most 1000 frames per second", root["frameRate"]);
    }, error);
    if (ok) {
        // Copied field by field, which leaves the Asset part of `out`, such as its path, as it
        // was.
        out.file = clip.file;
        out.length = clip.length;
        out.width = clip.width;
        out.height = clip.height;
        out.frameRate = clip.frameRate;
    }
    return ok;
}

std::shared_ptr<VideoClip> VideoClip::Load(const std::string& path, std::string& error) {
    return media::LoadNamed<VideoClip>(path, "video", "a video clip", error);
}

}  // namespace arbook
