#pragma once
// A video clip asset. Scene data names it {"asset": "video/NAME"}; its description is the sidecar file
// content/video/NAME.json:
//   {"format": 1, "file": "video/NAME.mp4", "length": 42.5, "width": 1920, "height": 1080, "frameRate": 30}
// frameRate is optional (30). The real decoder reads `file`; the test decoder needs only the numbers.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/asset.h"

namespace arbook {

class VideoClip : public Asset {
public:
    std::string file;
    double length = 0;  // seconds
    int width = 0;
    int height = 0;
    double frameRate = 30;

    std::int64_t frameCount() const;
    // Read a sidecar's text; false with "file:line: ..." on a bad one.
    static bool Parse(const std::string& text, const std::string& file, VideoClip& out, std::string& error);
    // The loader of "video/NAME" assets.
    static std::shared_ptr<VideoClip> Load(const std::string& path, std::string& error);
};

}  // namespace arbook
