#pragma once
// Direct alignment of a stored page picture to a camera frame: the page's homography is refined so that the
// page's own pixels, warped into the frame, match what the camera sees (inverse compositional Gauss-Newton over
// a pyramid, on the page's most textured pixels, with brightness normalised and outliers down-weighted). It
// starts from the last frame's pose (tracking) or from a feature-matched homography (detection refinement),
// gives sub-pixel corners and does not drift, since every frame is aligned to the page itself.
//
// Homographies here map page units to frame pixels: page units put the page centre at (0, 0) and the page's
// width at 1 (so x runs -0.5..0.5 and y -h/2w..h/2w, y down the page).
#include <array>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/tracker/page_model.h"

namespace arbook {

using Homography = cv::Matx33d;

// The page's corners in page units, top left first, clockwise.
std::array<cv::Point2d, 4> PageUnitCorners(cv::Size pageSize);
// Where a homography puts the page's corners in the frame.
std::array<cv::Point2f, 4> ProjectCorners(const Homography& pageToFrame, cv::Size pageSize);
// Page level-0 pixel coordinates -> page units.
Homography PixelsToPageUnits(cv::Size pageSize);

// A camera frame ready for alignment: grey, with its pyramid (level 0 full size).
struct FramePyramid {
    std::vector<cv::Mat> levels;
    static FramePyramid Build(const cv::Mat& grey, int levels = 3);
};

// How well a page, placed by a homography, matches the frame.
struct PageMatch {
    double zncc = 0;       // brightness-normalised correlation over the page's points in view, -1..1
    int visibleCells = 0;  // of the page's 4x4 cells, those mostly inside the frame
    int matchedCells = 0;  // visible cells whose own correlation is high
    float inView = 0;      // share of the page's points inside the frame
};

struct AlignResult {
    bool ok = false;       // converged and the page matches (see PageAligner::Accept)
    Homography pageToFrame;
    PageMatch match;
    int iterations = 0;
};

class PageAligner {
public:
    explicit PageAligner(const PageModel& page);

    // Refine `start` down the frame's pyramid, from `coarsest` level to level 0.
    AlignResult Align(const FramePyramid& frame, const Homography& start, int coarsest = 2) const;
    // Score a placement at level 0 without moving it.
    PageMatch Evaluate(const FramePyramid& frame, const Homography& pageToFrame) const;
    // The acceptance rule: enough of the page in view and enough of that matching.
    static bool Accept(const PageMatch& m, int minMatchedCells);

    cv::Size pageSize() const { return size_; }

private:
    struct Point {
        float u, v;          // page units
        float t;             // normalised template value
        float raw;           // template grey value
        float sd[8];         // steepest-descent row (normalised template gradient times warp Jacobian)
        int cell;            // 4x4 cell of the page (scoring)
        int patch;           // 8x8 patch of the page (weighting out covered parts)
    };
    struct Level {
        int width = 0;
        std::vector<Point> points;
    };
    const Level& LevelFor(double projectedWidth) const;
    bool Iterate(const cv::Mat& image, const Level& level, Homography& g, double& step, std::vector<float>& weights,
                 bool cellGate) const;

    cv::Size size_;
    std::vector<Level> levels_;  // one per page pyramid level
};

}  // namespace arbook
