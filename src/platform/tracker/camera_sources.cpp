#include "platform/tracker/camera_sources.h"

#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace arbook {

void FillTrackerFrame(const cv::Mat& bgr, const CameraIntrinsics& cam, TrackerFrame& frame) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(bgr.cols) * bgr.rows * 4);
    cv::Mat rgba(bgr.rows, bgr.cols, CV_8UC4, pixels->data());
    cv::cvtColor(bgr, rgba, bgr.channels() == 1 ? cv::COLOR_GRAY2RGBA : cv::COLOR_BGR2RGBA);
    frame.width = bgr.cols;
    frame.height = bgr.rows;
    frame.rgba = std::move(pixels);
    const CameraIntrinsics c = cam.ScaledTo(bgr.cols, bgr.rows);
    frame.intrinsics = {c.fx, c.fy, c.cx, c.cy};
}

SyntheticCameraFrames::SyntheticCameraFrames(std::string scriptPath) : path_(std::move(scriptPath)) {}

bool SyntheticCameraFrames::Open() {
    if (camera_) return true;
    std::string error;
    if (!SyntheticCamera::Load(path_, camera_, error)) {
        Log::Error("Synthetic camera: " + error);
        return false;
    }
    return true;
}

bool SyntheticCameraFrames::Read(TrackerFrame& frame) {
    if (!camera_) return false;
    // Game time, so a camera script lines up with the play script's times.
    FillTrackerFrame(camera_->Render(Time::time, ++frames_), camera_->intrinsics(), frame);
    return true;
}

CaptureFrames::CaptureFrames(std::string spec, CameraIntrinsics calibration)
    : device_(spec.rfind("/dev/", 0) == 0), spec_(std::move(spec)), calibration_(calibration) {}

bool CaptureFrames::Open() {
    if (capture_.isOpened()) return true;
    const bool ok = device_ ? capture_.open(spec_, cv::CAP_V4L2) : capture_.open(spec_);
    if (!ok || !capture_.isOpened()) {
        Log::Error(std::string(device_ ? "Camera device \"" : "Video file \"") + spec_ + "\" cannot be opened");
        return false;
    }
    return true;
}

void CaptureFrames::Close() { capture_.release(); }

bool CaptureFrames::Read(TrackerFrame& frame) {
    if (!capture_.isOpened()) return false;
    cv::Mat bgr;
    if (!capture_.read(bgr) || bgr.empty()) {
        if (device_) return false;
        capture_.set(cv::CAP_PROP_POS_FRAMES, 0);  // a file plays on as a camera would
        if (!capture_.read(bgr) || bgr.empty()) return false;
    }
    const CameraIntrinsics cam = calibration_.valid() ? calibration_ : CameraIntrinsics::FromFieldOfView(bgr.cols, bgr.rows);
    FillTrackerFrame(bgr, cam, frame);
    return true;
}

std::unique_ptr<TrackerFrameSource> MakeCameraSource(const std::string& spec, const std::string& calibration,
                                                     std::string& error) {
    if (spec.rfind("synthetic:", 0) == 0) {
        const std::string script = spec.substr(10);
        if (script.empty()) {
            error = "--camera synthetic: needs a camera script, as synthetic:FILE";
            return nullptr;
        }
        auto source = std::make_unique<SyntheticCameraFrames>(script);
        if (!source->Open()) {
            error = "the synthetic camera \"" + script + "\" cannot be started (see the log)";
            return nullptr;
        }
        return source;
    }
    CameraIntrinsics cam;
    cam.width = 0;
    if (!calibration.empty() && !LoadCameraCalibration(calibration, cam, error)) return nullptr;
    std::error_code ec;
    if (spec.rfind("/dev/", 0) != 0 && !std::filesystem::is_regular_file(spec, ec)) {
        error = "--camera: no such video file \"" + spec + "\"";
        return nullptr;
    }
    return std::make_unique<CaptureFrames>(spec, cam);
}

}  // namespace arbook
