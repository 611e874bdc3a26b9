#pragma once
// From page corners in a frame to the page's pose, and back, in the engine's conventions: the camera at the
// origin looking along +Z, Y up, X right (left-handed). The page's own axes: X along its width to the right,
// Z up the page towards its top edge, Y out of the printed side towards the viewer, origin at its centre,
// metres. A page held square in front of the camera at 0.5 m is TRS((0, 0, 0.5), Euler(-90, 0, 0)).
#include <array>
#include <string>

#include <opencv2/core.hpp>

#include "platform/core/math.h"

namespace arbook {

// A pinhole camera without distortion, in OpenCV's pixel convention (pixel centres at integers).
struct CameraIntrinsics {
    int width = 640;
    int height = 480;
    double fx = 0, fy = 0, cx = 0, cy = 0;

    // A camera with this horizontal field of view (degrees) and square pixels, centred.
    static CameraIntrinsics FromFieldOfView(int width, int height, double horizontalDegrees = 60);
    // The same camera delivering frames of another size.
    CameraIntrinsics ScaledTo(int width, int height) const;
    bool valid() const { return width > 0 && height > 0 && fx > 0 && fy > 0; }
};

// A camera calibration file, camera.json:
//   {"width": 640, "height": 480, "fx": 554.3, "fy": 554.3, "cx": 319.5, "cy": 239.5}
// or, for a camera known only by its field of view, {"width": 640, "height": 480, "fov": 60}.
bool LoadCameraCalibration(const std::string& path, CameraIntrinsics& out, std::string& error);

// The page's pose from its four corners (top left first, clockwise, frame pixels).
Mat4 PoseFromCorners(const std::array<cv::Point2f, 4>& corners, cv::Size2f pageMetres, const CameraIntrinsics& camera);
// Where a page at `pose` shows its corners in the frame (top left first, clockwise).
std::array<cv::Point2f, 4> ProjectPageCorners(const Mat4& pose, cv::Size2f pageMetres, const CameraIntrinsics& camera);

// Smooths page corners against jitter without lagging behind motion: a one-euro filter per coordinate, whose
// cut-off rises with speed (still pages hold steady, moving pages follow at once).
class CornerSmoother {
public:
    explicit CornerSmoother(double minCutoffHz = 2.0, double speedCoefficient = 0.02, double derivativeCutoffHz = 1.0);
    std::array<cv::Point2f, 4> Filter(const std::array<cv::Point2f, 4>& corners, double timeSeconds);
    void Reset() { primed_ = false; }

private:
    double minCutoff_, beta_, dCutoff_;
    bool primed_ = false;
    double lastTime_ = 0;
    std::array<double, 8> value_{}, speed_{};
};

}  // namespace arbook
