#pragma once
// What the image tracker knows of one printed page: its picture as a grey pyramid, its features (ORB keypoints
// found over several scales, with their binary descriptors) and how well it can be tracked. Built from the
// page's picture (BuildPageModel) or read from a built tracker data file (tracker_file.h).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

namespace arbook {

// Pages are stored at most this wide: enough detail for a page filling a 640x480 frame.
constexpr int kPageModelWidth = 384;
// A page whose texture score is below this is refused: too plain to recognise and follow.
constexpr float kMinTextureScore = 0.35f;
// ORB scales of a camera frame: eight of 1.25 reach a page shown almost five times larger than its model
// (the page's own six reach it shown three times smaller).
constexpr int kFrameOrbLevels = 8;
// Features learnt from the page at twice its model's size, for views close up.
constexpr int kCloseFeatures = 150;
// Features learnt from each view of the page at a strong tilt (beside those of the page seen square on).
constexpr int kTiltedViewFeatures = 100;

class TrackerFileSource;

struct PageModel {
    std::string name;
    cv::Size2f sizeMetres;              // printed width and height
    std::vector<cv::Mat> pyramid;       // CV_8U grey, level 0 first, each half the one before
    std::vector<cv::KeyPoint> keypoints;  // in level-0 pixels
    cv::Mat descriptors;                // CV_8U, one 32-byte ORB row per keypoint
    float textureScore = 0;             // 0 (blank) .. 1 (busy everywhere)
    // What the build could not learn well, one plain sentence each (not stored in the built file).
    std::vector<std::string> warnings;
    // A page read from a built tracker data file keeps its pictures where the file has them (a PNG per level),
    // read and decoded only when needed, and `pyramid` is then empty: a book of a thousand pages stays small and
    // loads at once. PagePyramid (tracker_file.h) gives the pictures either way.
    std::shared_ptr<const TrackerFileSource> encoded;
    std::vector<std::pair<std::size_t, std::size_t>> encodedLevels;  // offset and length of each level's PNG
    cv::Size encodedSize;                                            // level 0's size

    cv::Size imageSize() const { return pyramid.empty() ? encodedSize : pyramid.front().size(); }
};

// The ORB settings of pages and frames alike, so their features compare (frames look over more scales).
cv::Ptr<cv::ORB> MakeOrb(int features, int levels = 6);

// How much trackable texture a grey picture holds: the share of a 6x8 grid of cells with corners in them,
// scaled down when there are few corners overall. 0 for a blank page.
float TextureScore(const cv::Mat& grey);

// Build the model of a page picture (any size and channel count): its pyramid, the features of the page seen
// square on and of four views of it tilted by 60 degrees (top, bottom, left and right edge away from the
// camera; their features are placed back on the page), its texture score and warnings. False with a reason
// when the picture is empty or too plain (the reason names the page and its score).
bool BuildPageModel(const cv::Mat& picture, const std::string& name, cv::Size2f sizeMetres, PageModel& out,
                    std::string& error);

// A picture file as the 8-bit BGR (or grey) matrix OpenCV reads; empty when unreadable.
cv::Mat ReadPicture(const std::string& path);

}  // namespace arbook
