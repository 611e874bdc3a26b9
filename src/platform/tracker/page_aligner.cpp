#include "platform/tracker/page_aligner.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace arbook {
namespace {

// Scores are taken over a 4 by 4 grid of cells, while alignment uses a finer 8 by 8 grid of
// patches to cut out covered areas.
constexpr int kCells = 4;
constexpr int kPatches = 8;
constexpr int kMaxPoints = 1400;
constexpr double kMatchedCellZncc = 0.55;

cv::Point2d Apply(const Homography& h, double u, double v) {
    const double w = h(2, 0) * u + h(2, 1) * v + h(2, 2);
    return {(h(0, 0) * u + h(0, 1) * v + h(0, 2)) / w, (h(1, 0) * u + h(1, 1) * v + h(1, 2)) / w};
}

// Bilinear sample of an 8-bit image; false outside it.
inline bool Sample(const cv::Mat& img, double x, double y, float& out) {
    // The negated test also turns away NaN, which a point projected with a zero divisor can give.
    // Stopping short of the last column and row leaves a right and a lower neighbour to blend
    // with.
    if (!(x >= 0 && y >= 0 && x < img.cols - 1 && y < img.rows - 1)) return false;
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    const float fx = static_cast<float>(x - ix), fy = static_cast<float>(y - iy);
    const uchar* r0 = img.ptr<uchar>(iy) + ix;
    const uchar* r1 = r0 + img.step[0];
    out = (r0[0] * (1 - fx) + r0[1] * fx) * (1 - fy) + (r1[0] * (1 - fx) + r1[1] * fx) * fy;
    return true;
}

// Running sums for the correlation of template and frame values over a set of points.
struct Correlation {
    double st = 0, si = 0, stt = 0, sii = 0, sti = 0;
    int n = 0;
    void Add(double t, double i) { st += t, si += i, stt += t * t, sii += i * i, sti += t * i, ++n; }
    // Brightness-normalised correlation; 0 with too few points or where the frame is flat (a flat patch of
    // frame matches nothing, however the page looks there).
    double Zncc(int minPoints, double minFrameVariance) const {
        if (n < minPoints) return 0;
        const double vt = stt - st * st / n, vi = sii - si * si / n;
        // With 10 points and a minimum variance of 4, the squares about the mean must sum to more
        // than 40, a spread above 2 grey levels. This also keeps the root below from being zero.
        if (vt <= 1e-6 || vi <= n * minFrameVariance) return 0;
        return (sti - st * si / n) / std::sqrt(vt * vi);
    }
};

Homography ScaleFor(int level) {
    const double s = 1.0 / (1 << level);
    // cv::pyrDown centres a level's pixel b on pixel 2b of the level above it.
    return Homography(s, 0, 0, 0, s, 0, 0, 0, 1);
}

}  // namespace

// A 400 by 600 page has its corners at u of -0.5 and 0.5 and v of -0.75 and 0.75, since both axes
// are measured in page widths.
std::array<cv::Point2d, 4> PageUnitCorners(cv::Size pageSize) {
    const double hh = 0.5 * pageSize.height / pageSize.width;
    return {{{-0.5, -hh}, {0.5, -hh}, {0.5, hh}, {-0.5, hh}}};
}

std::array<cv::Point2f, 4> ProjectCorners(const Homography& g, cv::Size pageSize) {
    std::array<cv::Point2f, 4> out;
    const auto c = PageUnitCorners(pageSize);
    for (int i = 0; i < 4; ++i) out[i] = Apply(g, c[i].x, c[i].y);
    return out;
}

Homography PixelsToPageUnits(cv::Size pageSize) {
    // Pixel centres sit at integers; the page's edges at -0.5 and size - 0.5.
    const double w = pageSize.width;
    // On a 400 by 600 page, x of -0.5 maps to u of -0.5, x of 399.5 to 0.5, and y of 599.5 to v of
    // 0.75.
    return Homography(1 / w, 0, 0.5 / w - 0.5, 0, 1 / w, 0.5 / w - 0.5 * pageSize.height / w, 0, 0, 1);
}

FramePyramid FramePyramid::Build(const cv::Mat& grey, int levels) {
    FramePyramid p;
    // Level 0 shares the caller's pixels, so grey must not be written to while the pyramid is in
    // use.
    p.levels.push_back(grey);
    for (int i = 1; i < levels; ++i) {
        cv::Mat next;
        cv::pyrDown(p.levels.back(), next);
        p.levels.push_back(next);
    }
    return p;
}

PageAligner::PageAligner(const PageModel& page) : size_(page.imageSize()) {
    const double w0 = size_.width;
    const double hh = 0.5 * size_.height / w0;
    for (std::size_t l = 0; l < page.pyramid.size(); ++l) {
        const cv::Mat& img = page.pyramid[l];
        Level level;
        level.width = img.cols;
        cv::Mat gx, gy;
        cv::Scharr(img, gx, CV_32F, 1, 0, 1.0 / 32);
        cv::Scharr(img, gy, CV_32F, 0, 1, 1.0 / 32);
        // The strongest gradient of each small cell, so points spread over the whole page.
        const int cell = std::max(2, static_cast<int>(std::ceil(std::sqrt(img.cols * img.rows / double(kMaxPoints)))));
        const double toLevel0 = static_cast<double>(1 << l);  // cv::pyrDown: level pixel b is level-0 pixel 2^l b
        std::vector<Point> pts;
        for (int cy = 2; cy + cell <= img.rows - 2; cy += cell)
            for (int cx = 2; cx + cell <= img.cols - 2; cx += cell) {
                int bx = -1, by = -1;
                float best = 6.0f;  // grey levels per pixel: flat paper has no say in the alignment
                for (int y = cy; y < cy + cell; ++y)
                    for (int x = cx; x < cx + cell; ++x) {
                        const float m = std::abs(gx.at<float>(y, x)) + std::abs(gy.at<float>(y, x));
                        if (m > best) best = m, bx = x, by = y;
                    }
                if (bx < 0) continue;
                Point p{};
                // Level pixel -> level-0 pixel -> page units.
                const double x0 = bx * toLevel0, y0 = by * toLevel0;
                p.u = static_cast<float>((x0 + 0.5) / w0 - 0.5);
                p.v = static_cast<float>((y0 + 0.5) / w0 - hh);
                p.raw = img.at<uchar>(by, bx);
                // d/du = d/dx * (level pixels per page unit).
                const double k = w0 / toLevel0;
                const double gu = gx.at<float>(by, bx) * k, gv = gy.at<float>(by, bx) * k;
                const double u = p.u, v = p.v, ug = gu * u + gv * v;
                const double row[8] = {gu * u, gu * v, gu, gv * u, gv * v, gv, -u * ug, -v * ug};
                for (int i = 0; i < 8; ++i) p.sd[i] = static_cast<float>(row[i]);
                const int cu = std::clamp(static_cast<int>((u + 0.5) * kCells), 0, kCells - 1);
                const int cv_ = std::clamp(static_cast<int>((v + hh) / (2 * hh) * kCells), 0, kCells - 1);
                p.cell = cv_ * kCells + cu;
                const int pu = std::clamp(static_cast<int>((u + 0.5) * kPatches), 0, kPatches - 1);
                const int pv = std::clamp(static_cast<int>((v + hh) / (2 * hh) * kPatches), 0, kPatches - 1);
                p.patch = pv * kPatches + pu;
                pts.push_back(p);
            }
        // Normalise the template values and gradients by their spread, as frames are normalised.
        double mean = 0, sq = 0;
        for (const Point& p : pts) mean += p.raw;
        mean /= std::max<std::size_t>(1, pts.size());
        for (const Point& p : pts) sq += (p.raw - mean) * (p.raw - mean);
        const double sd = std::sqrt(sq / std::max<std::size_t>(1, pts.size())) + 1e-6;
        for (Point& p : pts) {
            p.t = static_cast<float>((p.raw - mean) / sd);
            for (float& s : p.sd) s = static_cast<float>(s / sd);
        }
        level.points = std::move(pts);
        if (level.points.size() < 40) break;  // too coarse to align on
        levels_.push_back(std::move(level));
    }
}

// Widths are compared as ratios: with levels 400, 200 and 100 wide and a projected width of 150,
// the gaps are about 1.42, 0.42 and 0.58, so 200 is taken. levels_ must not be empty.
const PageAligner::Level& PageAligner::LevelFor(double projectedWidth) const {
    const Level* best = &levels_.front();
    double bestGap = 1e9;
    for (const Level& l : levels_) {
        const double gap = std::abs(std::log2(l.width / std::max(1.0, projectedWidth)));
        if (gap < bestGap) bestGap = gap, best = &l;
    }
    return *best;
}

// One inverse-compositional Gauss-Newton step: the frame is sampled under g, compared with the
// template, and g corrected by the solved change. When it returns false, g and step are untouched.
bool PageAligner::Iterate(const cv::Mat& image, const Level& level, Homography& g, double& step,
                          std::vector<float>& weights, bool cellGate) const {
    const std::size_t n = level.points.size();
    // Scratch buffers are kept per thread, so repeated steps reuse their memory and aligners on
    // different threads do not collide.
    thread_local std::vector<float> values;
    thread_local std::vector<unsigned char> valid;
    values.resize(n);
    valid.resize(n);
    if (weights.size() != n) weights.assign(n, 1.0f);
    // Brightness is normalised over the points that fit (last iteration's weights), so a hand over the page
    // does not shift the page's own mean and spread.
    double sw = 0, sum = 0, sq = 0, st = 0, stt = 0;
    int count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& p = level.points[i];
        const cv::Point2d x = Apply(g, p.u, p.v);
        valid[i] = Sample(image, x.x, x.y, values[i]);
        if (!valid[i]) continue;
        ++count;
        const double w = weights[i];
        sw += w, sum += w * values[i], sq += w * double(values[i]) * values[i], st += w * p.t, stt += w * double(p.t) * p.t;
    }
    // Of 1000 points at least 200 must land in the frame; with 200 points or fewer the floor of 40
    // applies.
    if (count < 40 || count < static_cast<int>(n / 5) || sw < 20) return false;
    // Patches of the page that do not look like the page here (a hand, a glare) are left out altogether:
    // their residuals are not noise but a different picture, and would pull the whole page their way.
    Correlation patches[kPatches * kPatches];
    for (std::size_t i = 0; i < n; ++i)
        if (valid[i]) patches[level.points[i].patch].Add(level.points[i].raw, values[i]);
    float patchWeight[kPatches * kPatches];
    for (int k = 0; k < kPatches * kPatches; ++k) {
        patchWeight[k] = 1.0f;
        // Fewer than 6 points say too little about a patch, so it keeps its full weight.
        if (patches[k].n < 6) continue;
        // A correlation of 0.15 or less gives weight 0, 0.325 gives 0.5, and 0.5 or more gives 1.
        patchWeight[k] = static_cast<float>(std::clamp((patches[k].Zncc(6, 1e-6) - 0.15) / 0.35, 0.0, 1.0));
    }
    if (cellGate) {
        // The sums are taken afresh so that rejected patches also lose their say in the mean and
        // spread.
        sw = sum = sq = st = stt = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!valid[i]) continue;
            const Point& p = level.points[i];
            const double w = weights[i] * patchWeight[p.patch];
            sw += w, sum += w * values[i], sq += w * double(values[i]) * values[i], st += w * p.t, stt += w * double(p.t) * p.t;
        }
        if (sw < 20) return false;
    }
    const double mean = sum / sw;
    const double sd = std::sqrt(std::max(1e-6, sq / sw - mean * mean));
    const double tMean = st / sw;
    const double tSd = std::sqrt(std::max(1e-6, stt / sw - tMean * tMean));
    if (sd < 2.0) return false;  // a flat frame region: nothing to align to
    cv::Matx<double, 8, 8> hess = cv::Matx<double, 8, 8>::zeros();
    cv::Matx<double, 8, 1> b = cv::Matx<double, 8, 1>::zeros();
    constexpr double kTukey = 1.6;
    for (std::size_t i = 0; i < n; ++i) {
        if (!valid[i]) {
            // A point outside the frame has no say in the next step's brightness, though it can
            // enter that step's solve if it lands inside again.
            weights[i] = 0;
            continue;
        }
        const Point& p = level.points[i];
        const double e = (values[i] - mean) / sd - (p.t - tMean) / tSd;
        const double r = e / kTukey;
        // An error of 0.8 gives r of 0.5 and a weight of about 0.56; from 1.6 upwards the point
        // has no pull.
        const double tukey = std::abs(r) < 1 ? (1 - r * r) * (1 - r * r) : 0.0;
        weights[i] = static_cast<float>(std::max(tukey, 0.02));  // a point may come back next iteration
        // The solve uses the weight without the 0.02 floor, which only feeds the next step's sums.
        const double w = cellGate ? tukey * patchWeight[p.patch] : tukey;
        if (w <= 0) continue;
        for (int row = 0; row < 8; ++row) {
            const double wr = w * p.sd[row];
            b(row) += wr * e;
            for (int c = row; c < 8; ++c) hess(row, c) += wr * p.sd[c];
        }
    }
    // Only the upper triangle was summed; the matrix is symmetric, so the rest is copied.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < r; ++c) hess(r, c) = hess(c, r);
    cv::Matx<double, 8, 1> dp;
    // Cholesky fails when the points do not fix all eight parameters, for example when their
    // gradients all run one way.
    if (!cv::solve(hess, b, dp, cv::DECOMP_CHOLESKY)) return false;
    dp *= 1.0 / tSd;  // the steepest-descent rows were normalised by the whole template's spread
    const Homography d(1 + dp(0), dp(1), dp(2), dp(3), 1 + dp(4), dp(5), dp(6), dp(7), 1);
    // The change was solved as a movement of the template, so its inverse is applied on the page
    // side of g.
    g = g * d.inv();
    g *= 1.0 / g(2, 2);
    // A rough size of the step in page units. Linear terms count half, as u reaches 0.5 either
    // side of the centre, and the perspective terms are left out.
    step = std::abs(dp(2)) + std::abs(dp(5)) + 0.5 * (std::abs(dp(0)) + std::abs(dp(1)) + std::abs(dp(3)) + std::abs(dp(4)));
    return true;
}

// Each level starts from the placement the coarser one reached. If a step fails, the result goes
// back with start as its placement and without ok being set, so progress made at coarser levels is
// dropped.
AlignResult PageAligner::Align(const FramePyramid& frame, const Homography& start, int coarsest) const {
    AlignResult r;
    r.pageToFrame = start;
    if (levels_.empty() || frame.levels.empty()) return r;
    coarsest = std::min<int>(coarsest, static_cast<int>(frame.levels.size()) - 1);
    Homography g = start;
    for (int l = coarsest; l >= 0; --l) {
        const Homography s = ScaleFor(l);
        Homography gl = s * g;
        const auto corners = ProjectCorners(gl, size_);
        const double width = 0.5 * (cv::norm(corners[1] - corners[0]) + cv::norm(corners[2] - corners[3]));
        // A page 120 pixels wide in the frame is 30 wide at level 2, which is skipped, and 60 at
        // level 1, which is used. Level 0 is never skipped.
        if (l > 0 && width < 40) continue;  // too small at this level to say anything
        const Level& level = LevelFor(width);
        const int maxIterations = l == 0 ? 6 : 10;
        // Weights start anew here because another level may have other points.
        std::vector<float> weights;
        for (int it = 0; it < maxIterations; ++it) {
            double step = 0;
            if (!Iterate(frame.levels[l], level, gl, step, weights, true)) return r;
            ++r.iterations;
            // The limit doubles with each level while the page's width halves, so it stays the
            // same in pixels: about 0.08 for a page 400 wide at level 0.
            if (step < 2e-4 * (1 << l)) break;
        }
        g = s.inv() * gl;
        g *= 1.0 / g(2, 2);
    }
    r.pageToFrame = g;
    r.match = Evaluate(frame, g);
    r.ok = true;
    return r;
}

// Scores g on the full-size frame with all points counting equally, so covered parts lower the
// score here although Iterate leaves them out.
PageMatch PageAligner::Evaluate(const FramePyramid& frame, const Homography& g) const {
    PageMatch m;
    if (levels_.empty() || frame.levels.empty()) return m;
    const auto corners = ProjectCorners(g, size_);
    const double width = 0.5 * (cv::norm(corners[1] - corners[0]) + cv::norm(corners[2] - corners[3]));
    const Level& level = LevelFor(width);
    Correlation cells[kCells * kCells], total;
    int all[kCells * kCells] = {};
    for (const Point& p : level.points) {
        const cv::Point2d x = Apply(g, p.u, p.v);
        ++all[p.cell];
        float i;
        if (!Sample(frame.levels[0], x.x, x.y, i)) continue;
        cells[p.cell].Add(p.raw, i);
        total.Add(p.raw, i);
    }
    constexpr double kFlat = 4.0;  // grey levels squared per point
    m.zncc = total.Zncc(8, kFlat);
    m.inView = level.points.empty() ? 0.f : static_cast<float>(total.n) / level.points.size();
    for (int k = 0; k < kCells * kCells; ++k) {
        // A cell with 20 points needs 12 of them inside the frame to count as visible, so a page
        // partly out of view is judged on the rest.
        if (all[k] == 0 || cells[k].n < 0.6 * all[k]) continue;
        ++m.visibleCells;
        if (cells[k].Zncc(8, kFlat) >= kMatchedCellZncc) ++m.matchedCells;
    }
    return m;
}

bool PageAligner::Accept(const PageMatch& m, int minMatchedCells) {
    return m.inView >= 0.3f && m.matchedCells >= minMatchedCells && m.zncc > 0.2;
}

}  // namespace arbook
