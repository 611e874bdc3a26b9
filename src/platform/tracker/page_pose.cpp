#include "platform/tracker/page_pose.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>
#include <opencv2/calib3d.hpp>

#include "platform/core/paths.h"
#include "platform/core/json_lines.h"

namespace arbook {
namespace {

// Engine page axes -> OpenCV page axes (x right, y down the page, z into the page): (x, y, z) -> (x, -z, -y).
const cv::Matx33d kPageAxes(1, 0, 0, 0, 0, -1, 0, -1, 0);
// OpenCV camera (y down) <-> engine camera (y up).
const cv::Matx33d kFlipY(1, 0, 0, 0, -1, 0, 0, 0, 1);
constexpr std::size_t kMaxCameraFileBytes = 1024 * 1024;

// Top left first, then clockwise with y down. Image corners are paired with these by position, so
// both must keep this order.
std::array<cv::Point3d, 4> CvPageCorners(cv::Size2f m) {
    const double w = m.width / 2, h = m.height / 2;
    return {{{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}}};
}

}  // namespace

CameraIntrinsics ScaleIntrinsics(const CameraIntrinsics& k, cv::Size from, cv::Size to) {
    // An unknown source size leaves the intrinsics unscaled instead of dividing by zero.
    if (from == to || from.width < 1 || from.height < 1) return k;
    // Measured from the frame's edge, intrinsics scale with the frame.
    const float sx = static_cast<float>(to.width) / from.width, sy = static_cast<float>(to.height) / from.height;
    // Each axis has its own factor: going from 640 x 480 to 320 x 240 turns a cx of 320 into 160.
    CameraIntrinsics c = k;
    c.fx *= sx, c.cx *= sx;
    c.fy *= sy, c.cy *= sy;
    return c;
}

bool LoadCameraCalibration(const std::string& path, CameraCalibration& out, std::string& error) {
    std::string text;
    // A regular file of a few numbers: never a pipe to wait on.
    if (std::string why; !ReadInputFile(path, kMaxCameraFileBytes, text, why)) {
        error = "camera calibration \"" + path + "\": cannot be read (" + why + ")";
        return false;
    }
    nlohmann::json j;
    std::string why;
    if (!ParseJsonChecked(text, j, why)) {
        error = "camera calibration \"" + path + "\": " + why;
        return false;
    }
    const auto number = [&](const char* key, double& v) {
        if (!j.contains(key) || !j[key].is_number()) return false;
        v = j[key].get<double>();
        return true;
    };
    double w = 0, h = 0;
    if (!j.is_object() || !number("width", w) || !number("height", h)) {
        error = "camera calibration \"" + path + "\": needs \"width\" and \"height\" in pixels";
        return false;
    }
    // Any camera's frame and focal lengths, in pixels, and far from where a float or an int overflows.
    constexpr double kMaxPixels = 1e5;
    for (const auto& [key, v] : {std::pair{"width", w}, std::pair{"height", h}})
        if (!(v >= 1 && v <= kMaxPixels)) {
            error = "camera calibration \"" + path + "\": \"" + key + "\" must be from 1 to 100000 pixels";
            return false;
        }
    double fov = 0;
    CameraCalibration c;
    c.size = cv::Size(static_cast<int>(w), static_cast<int>(h));
    if (number("fov", fov)) {
        if (!(fov > 1 && fov < 179)) {
            error = "camera calibration \"" + path + "\": \"fov\" must be between 1 and 179 degrees";
            return false;
        }
        c.intrinsics = CameraIntrinsics::FromFieldOfView(c.size.width, c.size.height, static_cast<float>(fov));
    } else {
        double fx = 0, fy = 0, cx = 0, cy = 0;
        if (!number("fx", fx) || !number("fy", fy) || !number("cx", cx) || !number("cy", cy) || fx <= 0 || fy <= 0) {
            error = "camera calibration \"" + path + "\": needs \"fx\", \"fy\", \"cx\", \"cy\" (or \"fov\")";
            return false;
        }
        for (const auto& [key, v] : {std::pair{"fx", fx}, std::pair{"fy", fy}, std::pair{"cx", cx}, std::pair{"cy", cy}})
            if (!(std::abs(v) <= kMaxPixels)) {
                error = "camera calibration \"" + path + "\": \"" + key + "\" must be from -100000 to 100000 pixels";
                return false;
            }
        c.intrinsics = {static_cast<float>(fx), static_cast<float>(fy), static_cast<float>(cx), static_cast<float>(cy)};
    }
    out = c;
    return true;
}

Mat4 PoseFromCorners(const std::array<cv::Point2f, 4>& corners, cv::Size2f page, const CameraIntrinsics& cam) {
    const auto object = CvPageCorners(page);
    std::vector<cv::Point3d> obj(object.begin(), object.end());
    std::vector<cv::Point2d> img(corners.begin(), corners.end());
    // OpenCV puts pixel centres at integers; the pipeline measures from the pixel edge.
    const cv::Matx33d k(cam.fx, 0, cam.cx - 0.5, 0, cam.fy, cam.cy - 0.5, 0, 0, 1);
    cv::Vec3d rvec, tvec;
    cv::solvePnP(obj, img, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE);
    // IPPE solves the plane in closed form and leaves up to a few pixels of reprojection error at the corners;
    // a few Levenberg-Marquardt steps from there make the pose as exact as the corners it came from.
    cv::solvePnPRefineLM(obj, img, k, cv::noArray(), rvec, tvec);
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    const cv::Matx33d rot = kFlipY * r * kPageAxes;
    const cv::Vec3d t = kFlipY * tvec;
    Mat4 m(1.0f);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) m[c][row] = static_cast<float>(rot(row, c));
    m[3] = Vec4(static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2]), 1.0f);
    return m;
}

std::array<cv::Point2f, 4> ProjectPageCorners(const Mat4& pose, cv::Size2f page, const CameraIntrinsics& cam) {
    std::array<cv::Point2f, 4> out;
    const auto object = CvPageCorners(page);
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3d local = kPageAxes * cv::Vec3d(object[i].x, object[i].y, object[i].z);  // self-inverse
        const Vec4 e = pose * Vec4(static_cast<float>(local[0]), static_cast<float>(local[1]),
                                   static_cast<float>(local[2]), 1.0f);
        // Negating y undoes the camera flip. The floor on z avoids a division by zero for a corner
        // at or behind the camera, which then lands extremely far out.
        const double x = e.x, y = -e.y, z = std::max(1e-6f, e.z);
        // With fx 600 and cx 320, a point at x = 0.1, z = 0.5 lands at 600 x 0.2 + 320 - 0.5 =
        // 439.5.
        out[i] = cv::Point2f(static_cast<float>(cam.fx * x / z + cam.cx - 0.5), static_cast<float>(cam.fy * y / z + cam.cy - 0.5));
    }
    return out;
}

CornerSmoother::CornerSmoother(double minCutoffHz, double speedCoefficient, double derivativeCutoffHz)
    : minCutoff_(minCutoffHz), beta_(speedCoefficient), dCutoff_(derivativeCutoffHz) {}

std::array<cv::Point2f, 4> CornerSmoother::Filter(const std::array<cv::Point2f, 4>& corners, double t) {
    std::array<double, 8> x;
    for (int i = 0; i < 4; ++i) x[2 * i] = corners[i].x, x[2 * i + 1] = corners[i].y;
    const double dt = t - lastTime_;
    // The first call, a time that does not advance and a gap above half a second all restart from
    // the raw corners, so old positions do not drag on the new ones.
    if (!primed_ || dt <= 0 || dt > 0.5) {
        value_ = x;
        speed_.fill(0);
        primed_ = true;
        lastTime_ = t;
        return corners;
    }
    lastTime_ = t;
    // Share of the new value taken in one step: a 1 Hz cut-off at 30 frames a second gives 1 / (1
    // + 0.159 x 30) = 0.17, and 5 Hz gives 0.51.
    const auto alpha = [dt](double cutoff) {
        const double tau = 1.0 / (2 * CV_PI * cutoff);
        return 1.0 / (1.0 + tau / dt);
    };
    const double ad = alpha(dCutoff_);
    std::array<cv::Point2f, 4> out;
    // Speed is measured from the smoothed position, so this has to run before value_ is updated
    // below.
    for (int i = 0; i < 8; ++i) speed_[i] += ad * ((x[i] - value_[i]) / dt - speed_[i]);
    // One cut-off for all corners, from the fastest: the page is one rigid thing.
    double fastest = 0;
    for (double s : speed_) fastest = std::max(fastest, std::abs(s));
    // Faster motion raises the cut-off, trading smoothness for less lag: a minimum of 1 Hz and a
    // coefficient of 0.01 would give 5 Hz at 400 pixels a second.
    const double a = alpha(minCutoff_ + beta_ * fastest);
    for (int i = 0; i < 8; ++i) value_[i] += a * (x[i] - value_[i]);
    for (int i = 0; i < 4; ++i) out[i] = cv::Point2f(static_cast<float>(value_[2 * i]), static_cast<float>(value_[2 * i + 1]));
    return out;
}

}  // namespace arbook
