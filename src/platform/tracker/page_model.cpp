#include "platform/tracker/page_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace arbook {

cv::Ptr<cv::ORB> MakeOrb(int features, int levels) {
    return cv::ORB::create(features, 1.25f, levels, 19, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
}

namespace {

// The corners that count as texture: FAST at ORB's own threshold (MakeOrb), so a soft photograph or small
// print whose features the tracker does find is not judged plain.
constexpr int kTextureCornerThreshold = 12;

// The page seen with one edge tilted 60 degrees away from the camera (edge 0 top, 1 bottom, 2 left, 3 right),
// from a camera 1.2 page sizes away: the homography from page pixels to the view's pixels, and the view's size.
cv::Matx33d TiltedView(cv::Size page, int edge, cv::Size& viewSize) {
    const double w = page.width, h = page.height, d = 1.2 * std::max(w, h);
    const double c = std::cos(60 * CV_PI / 180), s = std::sin(60 * CV_PI / 180);
    const cv::Point2f from[4] = {{-0.5f, -0.5f}, {page.width - 0.5f, -0.5f},
                                 {page.width - 0.5f, page.height - 0.5f}, {-0.5f, page.height - 0.5f}};
    cv::Point2f to[4];
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int i = 0; i < 4; ++i) {
        double x = from[i].x - w / 2, y = from[i].y - h / 2, z = d;
        // The tilted edge goes away from the camera (further, smaller), the opposite one comes nearer.
        if (edge < 2) {
            const double sign = edge == 0 ? -1 : 1;
            z += sign * y * s, y *= c;
        } else {
            const double sign = edge == 2 ? -1 : 1;
            z += sign * x * s, x *= c;
        }
        to[i] = cv::Point2f(static_cast<float>(d * x / z), static_cast<float>(d * y / z));
        minX = std::min(minX, to[i].x), minY = std::min(minY, to[i].y);
        maxX = std::max(maxX, to[i].x), maxY = std::max(maxY, to[i].y);
    }
    for (auto& p : to) p -= cv::Point2f(minX, minY);
    viewSize = cv::Size(static_cast<int>(std::ceil(maxX - minX)), static_cast<int>(std::ceil(maxY - minY)));
    return cv::getPerspectiveTransform(from, to);
}

const char* const kTiltNames[4] = {"its top edge", "its bottom edge", "its left edge", "its right edge"};
const char* const kRegionNames[9] = {"top left",    "top",    "top right",    "left", "middle",
                                     "right", "bottom left", "bottom", "bottom right"};

// What this model will not recognise well, as plain sentences.
std::vector<std::string> Warnings(const PageModel& m, int closeFeatures, const int tiltedFeatures[4]) {
    std::vector<std::string> out;
    char buf[240];
    const cv::Size size = m.imageSize();
    const std::size_t own = std::min<std::size_t>(m.keypoints.size(), static_cast<std::size_t>(m.descriptors.rows));
    // The features of the square-on view come first; the close-up's and the tilted views' after them.
    std::size_t square = own;
    square -= static_cast<std::size_t>(closeFeatures);
    for (int e = 0; e < 4; ++e) square -= static_cast<std::size_t>(tiltedFeatures[e]);
    if (m.textureScore < 0.5f) {
        std::snprintf(buf, sizeof buf, "little texture overall (score %.2f): it may be found late or not at all in poor light",
                      m.textureScore);
        out.push_back(buf);
    }
    // Texture per region of a 3x3 grid, by the corners of the texture score (the features themselves crowd
    // where the page is busiest, and say little of the regions between).
    std::vector<cv::KeyPoint> corners;
    cv::FAST(m.pyramid.front(), corners, kTextureCornerThreshold, true);
    int regions[9] = {};
    for (const cv::KeyPoint& p : corners)
        ++regions[std::clamp(static_cast<int>(p.pt.y * 3 / size.height), 0, 2) * 3 +
                  std::clamp(static_cast<int>(p.pt.x * 3 / size.width), 0, 2)];
    for (int r = 0; r < 9; ++r)
        if (regions[r] < 12) {
            std::snprintf(buf, sizeof buf,
                          "too little texture in its %s region (%d corners): a view of mostly that part will not be found",
                          kRegionNames[r], regions[r]);
            out.push_back(buf);
        }
    int fine = 0, coarse = 0;
    for (std::size_t k = 0; k < square; ++k) {
        fine += m.keypoints[k].octave == 0 ? 1 : 0;
        coarse += m.keypoints[k].octave >= 3 ? 1 : 0;
    }
    // A repetitive pattern: features with a near twin elsewhere on the page, which cannot say where they are.
    if (square > 1) {
        cv::BFMatcher matcher(cv::NORM_HAMMING);
        std::vector<std::vector<cv::DMatch>> knn;
        const cv::Mat d = m.descriptors.rowRange(0, static_cast<int>(square));
        matcher.knnMatch(d, d, knn, 3);
        int twins = 0;
        for (const auto& row : knn)
            for (const cv::DMatch& t : row)
                if (t.trainIdx != t.queryIdx && t.distance < 40 &&
                    cv::norm(m.keypoints[t.trainIdx].pt - m.keypoints[t.queryIdx].pt) > 12) {
                    ++twins;
                    break;
                }
        if (twins > 0.25 * square) {
            std::snprintf(buf, sizeof buf,
                          "repetitive pattern (%d%% of its features have a twin elsewhere on the page): it may be placed wrongly or not found",
                          static_cast<int>(100.0 * twins / square));
            out.push_back(buf);
        }
    }
    if (fine < 60) {
        std::snprintf(buf, sizeof buf, "too few features at full size (%d): seen close, three times its size or more, it may not be found", fine);
        out.push_back(buf);
    }
    if (coarse < 30) {
        std::snprintf(buf, sizeof buf, "too few features at small scales (%d): seen from afar, under half its size, it may not be found", coarse);
        out.push_back(buf);
    }
    for (int e = 0; e < 4; ++e)
        if (tiltedFeatures[e] < kTiltedViewFeatures / 3) {
            std::snprintf(buf, sizeof buf, "too few features seen at a strong tilt with %s away (%d): it may not be found so",
                          kTiltNames[e], tiltedFeatures[e]);
            out.push_back(buf);
        }
    return out;
}

}  // namespace

float TextureScore(const cv::Mat& grey) {
    if (grey.empty()) return 0;
    std::vector<cv::KeyPoint> corners;
    cv::FAST(grey, corners, kTextureCornerThreshold, true);
    constexpr int kCols = 6, kRows = 8;
    int counts[kRows][kCols] = {};
    for (const auto& k : corners) {
        int cx = std::clamp(static_cast<int>(k.pt.x * kCols / grey.cols), 0, kCols - 1);
        int cy = std::clamp(static_cast<int>(k.pt.y * kRows / grey.rows), 0, kRows - 1);
        ++counts[cy][cx];
    }
    int covered = 0;
    for (auto& row : counts)
        for (int c : row) covered += c >= 3 ? 1 : 0;
    const float coverage = static_cast<float>(covered) / (kCols * kRows);
    const float plenty = std::min(1.0f, static_cast<float>(corners.size()) / 300.0f);
    return coverage * plenty;
}

bool BuildPageModel(const cv::Mat& picture, const std::string& name, cv::Size2f sizeMetres, PageModel& out,
                    std::string& error) {
    if (picture.empty()) {
        error = "page \"" + name + "\": the picture is empty";
        return false;
    }
    cv::Mat grey;
    if (picture.channels() == 4) cv::cvtColor(picture, grey, cv::COLOR_BGRA2GRAY);
    else if (picture.channels() == 3) cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    else grey = picture.clone();
    if (grey.depth() != CV_8U) grey.convertTo(grey, CV_8U);
    const cv::Mat original = grey;
    if (grey.cols > kPageModelWidth) {
        const int h = static_cast<int>(std::lround(grey.rows * static_cast<double>(kPageModelWidth) / grey.cols));
        cv::resize(grey, grey, cv::Size(kPageModelWidth, h), 0, 0, cv::INTER_AREA);
    }
    PageModel model;
    model.name = name;
    model.sizeMetres = sizeMetres;
    model.textureScore = TextureScore(grey);
    if (model.textureScore < kMinTextureScore) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "page \"%s\" has too little texture to track (score %.2f, needs %.2f)",
                      name.c_str(), model.textureScore, kMinTextureScore);
        error = buf;
        return false;
    }
    model.pyramid.push_back(grey);
    while (model.pyramid.back().cols >= 48) {
        cv::Mat next;
        cv::pyrDown(model.pyramid.back(), next);
        model.pyramid.push_back(next);
    }
    MakeOrb(700)->detectAndCompute(grey, cv::noArray(), model.keypoints, model.descriptors);
    int closeFeatures = 0;
    // Seen close (three and four times the model's size) the camera sees detail the model's own scales do not
    // hold: features of the page at twice the model's size (from the picture itself where it is that large),
    // placed back on the model.
    {
        cv::Mat closeUp;
        cv::resize(original, closeUp, grey.size() * 2, 0, 0, original.cols >= 2 * grey.cols ? cv::INTER_AREA : cv::INTER_LINEAR);
        std::vector<cv::KeyPoint> keys;
        cv::Mat desc;
        MakeOrb(kCloseFeatures, 3)->detectAndCompute(closeUp, cv::noArray(), keys, desc);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            cv::KeyPoint kp = keys[k];
            kp.pt = (kp.pt + cv::Point2f(0.5f, 0.5f)) * 0.5f - cv::Point2f(0.5f, 0.5f);  // pixel centres of the model
            model.keypoints.push_back(kp);
            model.descriptors.push_back(desc.row(static_cast<int>(k)));
        }
        closeFeatures = static_cast<int>(keys.size());
    }
    // Views at strong tilts: ORB does not hold across 60 degrees of foreshortening, so the page is also learnt
    // as the camera sees it so, each view's features placed back on the page by the view's homography.
    int tilted[4] = {};
    for (int e = 0; e < 4; ++e) {
        cv::Size viewSize;
        const cv::Matx33d h = TiltedView(grey.size(), e, viewSize);
        cv::Mat view, mask;
        cv::warpPerspective(grey, view, h, viewSize, cv::INTER_LINEAR);
        cv::warpPerspective(cv::Mat(grey.size(), CV_8U, cv::Scalar(255)), mask, h, viewSize, cv::INTER_NEAREST);
        cv::erode(mask, mask, cv::Mat(), cv::Point(-1, -1), 6);  // the page's own edge is no feature
        std::vector<cv::KeyPoint> keys;
        cv::Mat desc;
        MakeOrb(kTiltedViewFeatures)->detectAndCompute(view, mask, keys, desc);
        if (keys.empty()) continue;
        std::vector<cv::Point2f> at, back;
        for (const auto& k : keys) at.push_back(k.pt);
        cv::perspectiveTransform(at, back, h.inv());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (back[k].x < 0 || back[k].y < 0 || back[k].x > grey.cols - 1 || back[k].y > grey.rows - 1) continue;
            cv::KeyPoint kp = keys[k];
            kp.pt = back[k];
            model.keypoints.push_back(kp);
            model.descriptors.push_back(desc.row(static_cast<int>(k)));
            ++tilted[e];
        }
    }
    model.warnings = Warnings(model, closeFeatures, tilted);
    out = std::move(model);
    return true;
}

cv::Mat ReadPicture(const std::string& path) { return cv::imread(path, cv::IMREAD_COLOR); }

}  // namespace arbook
