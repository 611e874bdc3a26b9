/*
 * Turns a `--camera` value into a frame source and converts each source's pictures into RGBA
 * frames with intrinsics and a timestamp. MakeCameraSource chooses by the value's prefix, then by
 * the file's contents. A source's Open must succeed before its Read yields a frame: the synthetic
 * source is returned already opened, the other two are not. Until then width and height report
 * 640x480.
 */
#include "platform/tracker/camera_sources.h"

#include <filesystem>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/core/time.h"

namespace arbook {

void MakeCameraFrame(const cv::Mat& bgr, const CameraIntrinsics& intrinsics, double timestamp, CameraFrame& frame) {
    // Widened to size_t before multiplying, so the product is not computed in int; 640x480 needs
    // 640 * 480 * 4 = 1228800 bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(bgr.cols) * bgr.rows * 4);
    // This Mat borrows `bytes`. Its size and type must match what cvtColor produces, or OpenCV
    // would allocate another buffer and leave `bytes` zeroed.
    cv::Mat rgba(bgr.rows, bgr.cols, CV_8UC4, bytes.data());
    cv::cvtColor(bgr, rgba, bgr.channels() == 1 ? cv::COLOR_GRAY2RGBA : cv::COLOR_BGR2RGBA);
    frame.pixels = PixelBuffer::Make(bgr.cols, bgr.rows, PixelFormat::RGBA8, RowOrder::TopDown, std::move(bytes));
    frame.intrinsics = intrinsics;
    frame.timestamp = timestamp;
}

SyntheticCameraFrames::SyntheticCameraFrames(std::string scriptPath) : path_(std::move(scriptPath)) {}

int SyntheticCameraFrames::width() const { return camera_ ? camera_->script().size.width : 640; }
int SyntheticCameraFrames::height() const { return camera_ ? camera_->script().size.height : 480; }
CameraIntrinsics SyntheticCameraFrames::intrinsics() const {
    return camera_ ? camera_->intrinsics() : CameraSource::intrinsics();
}

bool SyntheticCameraFrames::Open(std::string& error) {
    if (camera_) return true;
    return SyntheticCamera::Load(path_, camera_, error);
}

bool SyntheticCameraFrames::Read(std::uint64_t sequence, CameraFrame& frame) {
    if (!camera_) return false;
    // Game time, so a camera script lines up with the play script's times.
    MakeCameraFrame(camera_->Render(Time::time, sequence), camera_->intrinsics(), Time::time, frame);
    return true;
}

// `device_` is declared before `description_`, so it is worked out from the parameter before the
// move empties it. Searching backwards from position 0 matches a prefix only.
CaptureFrames::CaptureFrames(std::string description, CameraCalibration calibration)
    : device_(description.rfind("/dev/", 0) == 0), description_(std::move(description)), calibration_(calibration) {}

CameraIntrinsics CaptureFrames::intrinsics() const {
    if (calibration_.size.area() > 0) return calibration_.For(size_);
    return CameraSource::intrinsics();
}

bool CaptureFrames::Open(std::string& error) {
    if (capture_.isOpened()) return true;
    const bool ok = device_ ? capture_.open(description_, cv::CAP_V4L2) : capture_.open(description_);
    if (!ok || !capture_.isOpened()) {
        error = std::string(device_ ? "the camera device \"" : "the video file \"") + description_ + "\" cannot be opened";
        return false;
    }
    const int w = static_cast<int>(capture_.get(cv::CAP_PROP_FRAME_WIDTH));
    const int h = static_cast<int>(capture_.get(cv::CAP_PROP_FRAME_HEIGHT));
    // A capture that reports no size keeps the default until the first Read takes it from a
    // picture.
    if (w > 0 && h > 0) size_ = cv::Size(w, h);
    started_ = static_cast<double>(cv::getTickCount()) / cv::getTickFrequency();
    return true;
}

void CaptureFrames::Close() { capture_.release(); }

bool CaptureFrames::Read(std::uint64_t, CameraFrame& frame) {
    if (!capture_.isOpened()) return false;
    cv::Mat bgr;
    if (!capture_.read(bgr) || bgr.empty()) {
        // A device gets no second try. A file is rewound once, so one that still gives no picture
        // ends in false instead of looping forever.
        if (device_) return false;
        capture_.set(cv::CAP_PROP_POS_FRAMES, 0);  // a file plays on as a camera would
        if (!capture_.read(bgr) || bgr.empty()) return false;
    }
    // Set before the frame is made, because intrinsics() fits the calibration to `size_`.
    size_ = bgr.size();
    // Seconds since Open, not the position in the file, so time does not jump back when a video
    // loops.
    const double now = static_cast<double>(cv::getTickCount()) / cv::getTickFrequency() - started_;
    MakeCameraFrame(bgr, intrinsics(), now, frame);
    return true;
}

StillPictureFrames::StillPictureFrames(std::string path, CameraCalibration calibration)
    : path_(std::move(path)), calibration_(calibration) {}

CameraIntrinsics StillPictureFrames::intrinsics() const {
    if (calibration_.size.area() > 0) return calibration_.For(size_);
    return CameraSource::intrinsics();
}

bool StillPictureFrames::Open(std::string& error) {
    if (picture_.pixels) return true;
    const cv::Mat bgr = cv::imread(path_, cv::IMREAD_COLOR);
    if (bgr.empty()) {
        error = "the picture \"" + path_ + "\" cannot be read";
        return false;
    }
    size_ = bgr.size();
    MakeCameraFrame(bgr, intrinsics(), 0, picture_);
    return true;
}

bool StillPictureFrames::Read(std::uint64_t, CameraFrame& frame) {
    if (!picture_.pixels) return false;
    frame = picture_;
    // The stored picture carries time 0 from Open; only the caller's copy gets the current game
    // time.
    frame.timestamp = Time::time;
    return true;
}

std::unique_ptr<CameraSource> MakeCameraSource(const std::string& description, const std::string& calibration,
                                                     std::string& error) {
    if (description.rfind("synthetic:", 0) == 0) {
        const std::string script = description.substr(10);
        if (script.empty()) {
            error = "--camera synthetic: needs a camera script, as synthetic:FILE";
            return nullptr;
        }
        auto source = std::make_unique<SyntheticCameraFrames>(script);
        // Opened here so that a bad script is reported at once; a later Open finds the camera
        // loaded and returns true.
        if (!source->Open(error)) return nullptr;
        return source;
    }
    CameraCalibration cam;
    if (!calibration.empty() && !LoadCameraCalibration(calibration, cam, error)) return nullptr;
    std::error_code ec;
    // With the error code, a failed lookup counts as no such file instead of throwing.
    if (description.rfind("/dev/", 0) != 0 && !std::filesystem::is_regular_file(description, ec)) {
        error = "--camera: no such video file \"" + description + "\"";
        return nullptr;
    }
    // A picture is known by its contents, not its name.
    if (description.rfind("/dev/", 0) != 0 && cv::haveImageReader(description)) return std::make_unique<StillPictureFrames>(description, cam);
    return std::make_unique<CaptureFrames>(description, cam);
}

}  // namespace arbook
