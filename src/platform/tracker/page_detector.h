#pragma once
// Detection: which loaded pages are in a camera frame, and where. The frame's ORB features are looked up in
// one hashed index of every page's descriptors (locality-sensitive hashing, so a lookup costs about the same
// with 20 pages or 200), votes per page pick the candidates, a robust homography (RANSAC) places each, direct
// alignment refines it, and the page's own pixels must then match the frame. Near-duplicate pages (those whose
// pictures largely agree) are told apart by those pixels: the best must beat the runner-up by a margin, or
// neither is reported.
#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/flann.hpp>

#include "platform/tracker/page_aligner.h"
#include "platform/tracker/page_model.h"

namespace arbook {

struct Detection {
    int page = -1;  // index into the detector's pages
    Homography pageToFrame;
    PageMatch match;
};

class PageDetector {
public:
    // The pages stay owned by the caller and must outlive the detector.
    explicit PageDetector(const std::vector<const PageModel*>& pages);
    ~PageDetector();

    // Pages found in the frame, best first. `ignore` (CV_8U, frame size, may be empty) masks out regions where
    // pages are already followed; `skip` lists page indices not to report.
    std::vector<Detection> Detect(const FramePyramid& frame, const cv::Mat& ignore, const std::vector<int>& skip) const;

    const PageAligner& Aligner(int page) const { return *aligners_[page]; }
    // Pages whose pictures are so alike that one may pass for the other.
    const std::vector<int>& NearDuplicates(int page) const { return siblings_[page]; }
    std::size_t size() const { return pages_.size(); }

private:
    bool Verify(const FramePyramid& frame, int page, const Homography& start, Detection& out) const;

    std::vector<const PageModel*> pages_;
    std::vector<std::unique_ptr<PageAligner>> aligners_;
    std::vector<std::vector<int>> siblings_;
    cv::Mat descriptors_;                 // every page's descriptors, one after the other
    std::vector<int> owner_, localIndex_;  // descriptor row -> page, and keypoint within the page
    std::unique_ptr<cv::flann::Index> index_;
    cv::Ptr<cv::ORB> orb_;
};

// Near-duplicate pages keep their margin: the score a page must beat its look-alike by.
constexpr double kNearDuplicateMargin = 0.04;

}  // namespace arbook
