#pragma once
// From page corners in a frame to the page's pose, and back, in the engine's conventions: the camera at the
// origin looking along +Z, Y up, X right (left-handed). The page's own axes: X along its width to the right,
// Z up the page towards its top edge, Y out of the printed side towards the viewer, origin at its centre,
// metres. A page held square in front of the camera at 0.5 m is TRS((0, 0, 0.5), Euler(-90, 0, 0)).
#include <array>
#include <string>

#include <opencv2/core.hpp>

#include "platform/core/camera_frame.h"
#include "platform/core/math.h"

namespace arbook {

// Intrinsics are the camera pipeline's (platform/core/camera_frame.h): pixels from the frame's top-left edge.

// The same camera delivering frames of another size.
CameraIntrinsics ScaleIntrinsics(const CameraIntrinsics& k, cv::Size from, cv::Size to);

// A camera calibration file, camera.json:
//   {"width": 640, "height": 480, "fx": 415.7, "fy": 415.7, "cx": 320, "cy": 240}
// or, for a camera known only by its vertical field of view, {"width": 640, "height": 480, "fov": 60}.
struct CameraCalibration {
    cv::Size size;
    CameraIntrinsics intrinsics;
    // The intrinsics for frames of this size.
    CameraIntrinsics For(cv::Size frame) const { return ScaleIntrinsics(intrinsics, size, frame); }
};
bool LoadCameraCalibration(const std::string& path, CameraCalibration& out, std::string& error);

// The page's pose from its four corners (top left first, clockwise, frame pixels).
Mat4 PoseFromCorners(const std::array<cv::Point2f, 4>& corners, cv::Size2f pageMetres, const CameraIntrinsics& camera);
// Where a page at `pose` shows its corners in the frame (top left first, clockwise).
std::array<cv::Point2f, 4> ProjectPageCorners(const Mat4& pose, cv::Size2f pageMetres, const CameraIntrinsics& camera);

// Smooths page corners against jitter without lagging behind motion: a one-euro filter per coordinate, whose
// cut-off rises with speed (still pages hold steady, moving pages follow at once).
class CornerSmoother {
public:
    explicit CornerSmoother(double minCutoffHz = 2.0, double speedCoefficient = 0.2, double derivativeCutoffHz = 5.0);
    std::array<cv::Point2f, 4> Filter(const std::array<cv::Point2f, 4>& corners, double timeSeconds);
    void Reset() { primed_ = false; }

private:
    double minCutoff_, beta_, dCutoff_;
    bool primed_ = false;
    double lastTime_ = 0;
    std::array<double, 8> value_{}, speed_{};
};

}  // namespace arbook
