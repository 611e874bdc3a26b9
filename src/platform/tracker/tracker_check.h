#pragma once
// Pictures and videos through the image tracker, one frame at a time (`arbook tracker check`): what it finds
// in each frame, and a copy of the frame with each found page outlined.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/tracker/page_pose.h"

namespace arbook {

class ImageTrackerBackend;

struct PageSighting {
    std::string name;
    std::array<cv::Point2f, 4> corners;  // frame pixels, top left first, clockwise: the pose's own corners
};

struct FrameCheck {
    std::string label;  // the file, and "#N" for the frames of a video
    std::vector<PageSighting> pages;
    std::string error;  // a file that is neither a picture nor a readable video
};

// Each file in turn: a picture is one frame, a video every frame of it, each file recognised afresh. The
// outlined frames go to `outDir` (NAME.png, or NAME_00012.png for a video's frames). The backend works on the
// tracker's loaded data. Gives the number of files that could not be read.
int CheckFrames(ImageTrackerBackend& backend, const std::vector<std::string>& files, const CameraCalibration& calibration,
                const std::string& outDir, const std::function<void(const FrameCheck&)>& report);

}  // namespace arbook
