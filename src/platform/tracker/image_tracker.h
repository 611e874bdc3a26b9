#pragma once
// The image tracker proper, on one thread: frames in, pages with their corners and poses out. A page once
// detected is followed frame to frame by direct alignment from its last placement (cheap, sub-pixel, no drift);
// when alignment fails the page is looked for again by detection, and only after a few frames without it is it
// reported lost, so a blurred or briefly covered page does not flicker. Detection keeps running now and then
// while pages are followed, so further pages in view are picked up.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/tracker/page_detector.h"
#include "platform/tracker/page_model.h"
#include "platform/tracker/page_pose.h"

namespace arbook {

struct TrackedPage {
    int page = -1;         // index into the tracker's pages
    std::string name;
    std::array<cv::Point2f, 4> corners;     // smoothed, frame pixels, top left first, clockwise
    std::array<cv::Point2f, 4> rawCorners;  // as aligned in this frame
    Mat4 pose{1.0f};       // from the smoothed corners (page_pose.h conventions)
    bool detectedNow = false;  // found by detection in this frame (not followed from the last)
};

struct ImageTrackerStats {
    double lastMs = 0;
    bool ranDetection = false;
};

class ImageTracker {
public:
    ImageTracker();
    ~ImageTracker();

    // Replace the pages; everything followed is dropped.
    void SetPages(std::vector<std::shared_ptr<const PageModel>> pages);
    std::size_t PageCount() const { return pages_.size(); }
    const PageModel& Page(int index) const { return *pages_[index]; }

    // One frame (8-bit grey) taken at `timeSeconds`; the pages in view, in the order they were first found.
    std::vector<TrackedPage> Process(const cv::Mat& grey, double timeSeconds, const CameraIntrinsics& camera);
    // Forget what is followed (the camera stopped, the tracker restarted).
    void Forget();

    const ImageTrackerStats& stats() const { return stats_; }
    // Frames a page may go unseen before it is reported lost.
    static constexpr int kHoldFrames = 2;
    // While pages are followed, detection looks for more (and re-places the followed ones, so a placement
    // that slid under a hand is put right) every this many frames.
    static constexpr int kDetectEvery = 8;

private:
    struct Follow {
        int page;
        Homography pageToFrame;
        std::array<cv::Point2f, 4> rawCorners;
        int misses = 0;
        CornerSmoother smoother;
        double zncc = 0;
        bool doubtful = false;  // aligned, but parts of the page no longer match: detection checks it
        std::shared_ptr<const PageAligner> aligner;  // held while followed, whatever the detector keeps
    };

    std::vector<std::shared_ptr<const PageModel>> pages_;
    std::unique_ptr<PageDetector> detector_;
    std::vector<Follow> follows_;
    std::uint64_t frames_ = 0;
    ImageTrackerStats stats_;
};

}  // namespace arbook
