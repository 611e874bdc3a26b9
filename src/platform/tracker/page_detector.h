#pragma once
// Detection: which loaded pages are in a camera frame, and where. The frame's ORB features are looked up in
// one hashed index of every page's descriptors (feature_index.h: a lookup costs about the same with 20 pages or
// 1000), votes per page pick the candidates, a robust homography (RANSAC) places each, direct alignment refines
// it, and the page's own pixels must then match the frame. Near-duplicate pages (those whose pictures largely
// agree) are told apart by those pixels: the best must beat the runner-up by a margin, or neither is reported.
//
// Only what finding candidates needs is kept for every page (features, index, a small picture); the aligners,
// which hold a page's pixels, are made when a page is a candidate or followed and the most recently used are
// kept, so a book of a thousand pages costs little memory and loads at once.
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/tracker/feature_index.h"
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

    // The page's aligner, made now if it is not among the kept ones. Hold it while using it.
    std::shared_ptr<const PageAligner> Aligner(int page) const;
    // The page picture's size in pixels (as the aligner's pageSize), without making the aligner.
    cv::Size PageSize(int page) const { return pages_[page]->imageSize(); }
    // Pages whose pictures are so alike that one may pass for the other.
    const std::vector<int>& NearDuplicates(int page) const { return siblings_[page]; }
    std::size_t size() const { return pages_.size(); }
    // Aligners kept at most (the followed pages and the last candidates).
    static constexpr std::size_t kKeptAligners = 32;

private:
    bool Verify(const FramePyramid& frame, int page, const Homography& start, Detection& out) const;

    std::vector<const PageModel*> pages_;
    std::vector<std::vector<int>> siblings_;
    std::vector<cv::Mat> copies_;         // continuous copies of descriptors that were not (the index reads them)
    std::vector<int> owner_, localIndex_;  // descriptor row -> page, and keypoint within the page
    std::unique_ptr<FeatureIndex> index_;
    cv::Ptr<cv::ORB> orb_;
    // The kept aligners, most recently used first.
    mutable std::mutex alignersMutex_;
    mutable std::list<std::pair<int, std::shared_ptr<const PageAligner>>> aligners_;
};

// Near-duplicate pages keep their margin: the score a page must beat its look-alike by.
constexpr double kNearDuplicateMargin = 0.04;

}  // namespace arbook
