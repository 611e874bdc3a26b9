#pragma once
// Camera frame sources for the tracker camera (tracker_camera.h) beyond the built-in grey frames:
//   synthetic:SCRIPT   a synthetic camera (synthetic_camera.h) rendering a camera script at game time
//   /dev/videoN        a V4L2 webcam, through OpenCV
//   FILE               a video file, through OpenCV, looping at its end
// Frames carry the camera's intrinsics: the synthetic camera's own, or those of a calibration file
// (camera.json, page_pose.h), or a 60-degree field of view when there is none.
#include <memory>
#include <string>

#include <opencv2/videoio.hpp>

#include "platform/tracker/page_pose.h"
#include "platform/tracker/synthetic_camera.h"
#include "platform/tracker/tracker_camera.h"

namespace arbook {

// Fill a frame from an 8-bit BGR picture, with the intrinsics for its size.
void FillTrackerFrame(const cv::Mat& bgr, const CameraIntrinsics& camera, TrackerFrame& frame);

class SyntheticCameraFrames : public TrackerFrameSource {
public:
    explicit SyntheticCameraFrames(std::string scriptPath);
    bool Open() override;
    void Close() override {}
    bool Read(TrackerFrame& frame) override;
    float MaxZoom() const override { return 0; }

private:
    std::string path_;
    std::unique_ptr<SyntheticCamera> camera_;
    std::uint64_t frames_ = 0;
};

// A video file or a V4L2 device (a path under /dev/).
class CaptureFrames : public TrackerFrameSource {
public:
    CaptureFrames(std::string spec, CameraIntrinsics calibration);
    bool Open() override;
    void Close() override;
    bool Read(TrackerFrame& frame) override;
    float MaxZoom() const override { return 0; }

private:
    bool device_;
    std::string spec_;
    CameraIntrinsics calibration_;
    cv::VideoCapture capture_;
};

// The source a `--camera` value names; null with a reason when the value is unusable. `calibration` is the
// camera.json to use for real cameras (empty: none).
std::unique_ptr<TrackerFrameSource> MakeCameraSource(const std::string& spec, const std::string& calibration,
                                                     std::string& error);

}  // namespace arbook
