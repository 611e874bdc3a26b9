#include "platform/tracker/image_tracker.h"

#include <algorithm>
#include <chrono>

#include <opencv2/imgproc.hpp>

namespace arbook {
namespace {

constexpr int kTrackMinMatchedCells = 4;
constexpr int kHoldMinMatchedCells = 2;

bool InsideFrame(const std::array<cv::Point2f, 4>& c, cv::Size size) {
    // Alignment may run away with a page that left the view: keep placements near the frame (a page seen
    // close reaches far beyond it).
    for (const auto& p : c)
        if (p.x < -3 * size.width || p.y < -3 * size.height || p.x > 4 * size.width || p.y > 4 * size.height) return false;
    std::vector<cv::Point2f> quad(c.begin(), c.end());
    return cv::isContourConvex(quad) && cv::contourArea(quad) > 600;
}

}  // namespace

ImageTracker::ImageTracker() = default;
ImageTracker::~ImageTracker() = default;

void ImageTracker::SetPages(std::vector<std::shared_ptr<const PageModel>> pages) {
    follows_.clear();
    // The detector was built from raw pointers to the old models, so it goes before they are
    // released.
    detector_.reset();
    pages_ = std::move(pages);
    std::vector<const PageModel*> raw;
    for (const auto& p : pages_) raw.push_back(p.get());
    if (!raw.empty()) detector_ = std::make_unique<PageDetector>(raw);
}

void ImageTracker::Forget() { follows_.clear(); }

std::vector<TrackedPage> ImageTracker::Process(const cv::Mat& grey, double t, const CameraIntrinsics& camera) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<TrackedPage> out;
    stats_.ranDetection = false;
    ++frames_;
    if (!detector_ || grey.empty()) {
        follows_.clear();
        return out;
    }
    const FramePyramid pyr = FramePyramid::Build(grey, 3);
    bool anyMissed = false;
    for (Follow& f : follows_) {
        AlignResult a = f.aligner->Align(pyr, f.pageToFrame, 2);
        const auto corners = ProjectCorners(a.pageToFrame, f.aligner->pageSize());
        if (a.ok && PageAligner::Accept(a.match, kTrackMinMatchedCells) && InsideFrame(corners, grey.size())) {
            f.pageToFrame = a.pageToFrame;
            f.rawCorners = corners;
            f.misses = 0;
            f.zncc = a.match.zncc;
            f.doubtful = a.match.matchedCells < 0.8 * a.match.visibleCells;
            anyMissed = anyMissed || f.doubtful;
        } else {
            // Held through a missed frame only while the page is still where it was last seen (a hand or glare
            // over part of it): one that has gone from there left the view, and is lost on this very frame
            // rather than drawn for a few more at a place it has left.
            const PageMatch there = f.aligner->Evaluate(pyr, f.pageToFrame);
            f.misses = there.inView >= 0.3f && there.matchedCells >= kHoldMinMatchedCells ? f.misses + 1 : kHoldFrames + 1;
            anyMissed = true;
        }
    }
    std::vector<bool> fresh(follows_.size(), false);
    const bool refresh = frames_ % kDetectEvery == 0;
    if (follows_.empty() || anyMissed || refresh) {
        stats_.ranDetection = true;
        cv::Mat ignore;
        std::vector<int> skip;
        for (const Follow& f : follows_) {
            // A page being looked for again, or in doubt, may be found anywhere; on a refresh every page is.
            if (refresh || f.misses > 0 || f.doubtful) continue;
            if (ignore.empty()) ignore = cv::Mat(grey.size(), CV_8U, cv::Scalar(255));
            std::vector<cv::Point> quad;
            for (const auto& p : f.rawCorners) quad.emplace_back(cv::Point(cvRound(p.x), cvRound(p.y)));
            cv::fillConvexPoly(ignore, quad, cv::Scalar(0));
            skip.push_back(f.page);
        }
        for (const Detection& d : detector_->Detect(pyr, ignore, skip)) {
            const auto corners = ProjectCorners(d.pageToFrame, detector_->PageSize(d.page));
            auto it = std::find_if(follows_.begin(), follows_.end(), [&](const Follow& f) { return f.page == d.page; });
            if (it == follows_.end()) {
                follows_.push_back(Follow{d.page, d.pageToFrame, corners, 0, CornerSmoother(), d.match.zncc, false,
                                         detector_->Aligner(d.page)});
                fresh.push_back(true);
            } else if (it->misses > 0 || d.match.zncc >= it->zncc - 0.02) {
                it->pageToFrame = d.pageToFrame;
                it->rawCorners = corners;
                it->misses = 0;
                it->zncc = d.match.zncc;
                it->doubtful = false;
                fresh[it - follows_.begin()] = true;
            }
        }
    }
    std::vector<Follow> kept;
    for (std::size_t i = 0; i < follows_.size(); ++i) {
        Follow& f = follows_[i];
        if (f.misses > kHoldFrames) continue;
        TrackedPage p;
        p.page = f.page;
        p.name = pages_[f.page]->name;
        p.rawCorners = f.rawCorners;
        // A page held through missed frames keeps its last corners; its smoother restarts when it is seen again.
        p.corners = f.misses == 0 ? f.smoother.Filter(f.rawCorners, t) : f.rawCorners;
        if (f.misses > 0) f.smoother.Reset();
        p.pose = PoseFromCorners(p.corners, pages_[f.page]->sizeMetres, camera);
        p.detectedNow = fresh[i];
        out.push_back(p);
        kept.push_back(std::move(f));
    }
    follows_ = std::move(kept);
    stats_.lastMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return out;
}

}  // namespace arbook
