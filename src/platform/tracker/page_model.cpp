/*
 * Turns a page picture into the data the tracker matches against. The picture is made grey, shrunk
 * if needed and scored for texture first; only a page that passes gets a pyramid and ORB features.
 * The model is built in a local and moved out at the end, so a refused page leaves `out`
 * untouched.
 */
#include "platform/tracker/page_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace arbook {

cv::Ptr<cv::ORB> MakeOrb(int features) {
    // Six levels at a step of 1.25 span a scale factor of about 3. Two-point comparisons (the 2)
    // give descriptors that compare by Hamming distance, which the detector's index uses.
    return cv::ORB::create(features, 1.25f, 6, 19, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
}

float TextureScore(const cv::Mat& grey) {
    if (grey.empty()) return 0;
    std::vector<cv::KeyPoint> corners;
    cv::FAST(grey, corners, 20, true);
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
    // Both factors must be high: 24 of 48 cells with 150 corners score 0.5 x 0.5 = 0.25 and fail
    // the 0.35 limit, while 300 corners in those cells score 0.5 and pass.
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
    // No scale factor is applied, so values are expected to lie in 0..255 already; larger ones
    // saturate.
    if (grey.depth() != CV_8U) grey.convertTo(grey, CV_8U);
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
    // The width is tested before halving: 384 gives levels of 384, 192, 96, 48 and 24, and a
    // picture narrower than 48 keeps level 0 alone.
    while (model.pyramid.back().cols >= 48) {
        cv::Mat next;
        cv::pyrDown(model.pyramid.back(), next);
        model.pyramid.push_back(next);
    }
    MakeOrb(700)->detectAndCompute(grey, cv::noArray(), model.keypoints, model.descriptors);
    out = std::move(model);
    return true;
}

cv::Mat ReadPicture(const std::string& path) { return cv::imread(path, cv::IMREAD_COLOR); }

}  // namespace arbook
