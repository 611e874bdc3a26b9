#pragma once
// Camera frame sources for the tracker camera (tracker_camera.h) beyond the built-in grey frames:
//   synthetic:SCRIPT   a synthetic camera (synthetic_camera.h) rendering a camera script at game time
//   /dev/videoN        a V4L2 webcam, through OpenCV
//   FILE               a video file, through OpenCV, looping at its end, or a still picture (PNG, JPEG, ...),
//                      shown as a camera that films it and nothing else
// Frames carry the camera's intrinsics: the synthetic camera's own, or those of a calibration file
// (camera.json, page_pose.h), or a 60-degree field of view when there is none.
#include <memory>
#include <string>

#include <opencv2/videoio.hpp>

#include "platform/tracker/page_pose.h"
#include "platform/tracker/synthetic_camera.h"
#include "platform/tracker/tracker_camera.h"

namespace arbook {

// A camera frame (RGBA, top-down) from an 8-bit BGR picture.
void MakeCameraFrame(const cv::Mat& bgr, const CameraIntrinsics& intrinsics, double timestamp, CameraFrame& frame);

class SyntheticCameraFrames : public CameraSource {
public:
    explicit SyntheticCameraFrames(std::string scriptPath);
    int width() const override;
    int height() const override;
    CameraIntrinsics intrinsics() const override;
    bool Open(std::string& error) override;
    bool Read(std::uint64_t sequence, CameraFrame& frame) override;

private:
    std::string path_;
    std::unique_ptr<SyntheticCamera> camera_;
};

// A video file or a V4L2 device (a path under /dev/).
class CaptureFrames : public CameraSource {
public:
    // `calibration` of size 0: a 60-degree vertical field of view.
    CaptureFrames(std::string description, CameraCalibration calibration);
    int width() const override { return size_.width; }
    int height() const override { return size_.height; }
    CameraIntrinsics intrinsics() const override;
    bool Open(std::string& error) override;
    void Close() override;
    bool Read(std::uint64_t sequence, CameraFrame& frame) override;

private:
    bool device_;
    std::string description_;
    CameraCalibration calibration_;
    cv::VideoCapture capture_;
    cv::Size size_{640, 480};
    double started_ = 0;
};

// A still picture filmed continuously: every frame is the same picture, in one shared buffer, at a new time.
class StillPictureFrames : public CameraSource {
public:
    StillPictureFrames(std::string path, CameraCalibration calibration);
    int width() const override { return size_.width; }
    int height() const override { return size_.height; }
    CameraIntrinsics intrinsics() const override;
    bool Open(std::string& error) override;
    bool Read(std::uint64_t sequence, CameraFrame& frame) override;

private:
    std::string path_;
    CameraCalibration calibration_;
    cv::Size size_{640, 480};
    CameraFrame picture_;
};

// The source a `--camera` value names; null with a reason when the value is unusable. `calibration` is the
// camera.json to use for real cameras (empty: none).
std::unique_ptr<CameraSource> MakeCameraSource(const std::string& description, const std::string& calibration,
                                                     std::string& error);

}  // namespace arbook
