#include "platform/tracker/page_detector.h"

#include <algorithm>
#include <map>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace arbook {
namespace {

constexpr int kFrameFeatures = 1000;
constexpr int kNeighbours = 4;
constexpr int kMaxHamming = 70;
constexpr double kRatio = 0.82;
constexpr int kMinVotes = 12;
constexpr int kMinInliers = 12;
constexpr int kMaxCandidates = 3;
constexpr int kMinMatchedCells = 6;

double Zncc(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat fa, fb;
    a.convertTo(fa, CV_64F);
    b.convertTo(fb, CV_64F);
    cv::Scalar ma, sa, mb, sb;
    cv::meanStdDev(fa, ma, sa);
    cv::meanStdDev(fb, mb, sb);
    if (sa[0] < 1e-6 || sb[0] < 1e-6) return 0;
    return cv::mean((fa - ma[0]).mul(fb - mb[0]))[0] / (sa[0] * sb[0]);
}

// A placement that could be a printed page seen by a camera: convex, not tiny, not absurdly skewed.
bool Plausible(const std::array<cv::Point2f, 4>& c, cv::Size frame) {
    std::vector<cv::Point2f> quad(c.begin(), c.end());
    if (!cv::isContourConvex(quad)) return false;
    const double area = cv::contourArea(quad);
    // A page seen close may be far larger than the frame (four times its model on a phone's picture).
    if (area < 900 || area > 16.0 * frame.area()) return false;
    for (int i = 0; i < 2; ++i) {
        const double a = cv::norm(c[i] - c[i + 1]), b = cv::norm(c[i + 2] - c[(i + 3) % 4]);
        if (a < 15 || b < 15 || a / b > 4 || b / a > 4) return false;
    }
    // Winding must keep the page's orientation (a mirrored page is not a page).
    const cv::Point2f d1 = c[1] - c[0], d2 = c[3] - c[0];
    return d1.x * d2.y - d1.y * d2.x > 0;
}

}  // namespace

PageDetector::PageDetector(const std::vector<const PageModel*>& pages) : pages_(pages), orb_(MakeOrb(kFrameFeatures, kFrameOrbLevels)) {
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        aligners_.push_back(std::make_unique<PageAligner>(*pages_[p]));
        const cv::Mat& d = pages_[p]->descriptors;
        if (d.empty()) continue;
        descriptors_.push_back(d);
        for (int k = 0; k < d.rows; ++k) owner_.push_back(static_cast<int>(p)), localIndex_.push_back(k);
    }
    if (!descriptors_.empty())
        index_ = std::make_unique<cv::flann::Index>(descriptors_, cv::flann::LshIndexParams(6, 20, 1),
                                                    cvflann::FLANN_DIST_HAMMING);
    // Look-alikes: small versions of the pictures that correlate strongly.
    siblings_.resize(pages_.size());
    std::vector<cv::Mat> thumbs;
    for (const PageModel* p : pages_) {
        cv::Mat t;
        cv::resize(p->pyramid.front(), t, cv::Size(48, 64), 0, 0, cv::INTER_AREA);
        thumbs.push_back(t);
    }
    for (std::size_t a = 0; a < pages_.size(); ++a)
        for (std::size_t b = a + 1; b < pages_.size(); ++b)
            if (Zncc(thumbs[a], thumbs[b]) > 0.45) {
                siblings_[a].push_back(static_cast<int>(b));
                siblings_[b].push_back(static_cast<int>(a));
            }
}

PageDetector::~PageDetector() = default;

bool PageDetector::Verify(const FramePyramid& frame, int page, const Homography& start, Detection& out) const {
    const cv::Size size = frame.levels[0].size();
    if (!Plausible(ProjectCorners(start, aligners_[page]->pageSize()), size)) return false;
    AlignResult a = aligners_[page]->Align(frame, start, 1);
    if (!a.ok || !Plausible(ProjectCorners(a.pageToFrame, aligners_[page]->pageSize()), size)) return false;
    const PageMatch& m = a.match;
    const bool whole = PageAligner::Accept(m, kMinMatchedCells) && m.zncc >= 0.3;
    // Part of a page (a third of it in view, or a page so close that only part fits): fewer of its cells can
    // be seen, so nearly all that are must match, and the whole view must match well.
    const bool part = m.inView >= 0.2f && m.visibleCells >= 3 && m.matchedCells >= std::max(3, m.visibleCells - 1) &&
                      m.zncc >= 0.5;
    if (!whole && !part) return false;
    out.page = page;
    out.pageToFrame = a.pageToFrame;
    out.match = a.match;
    return true;
}

std::vector<Detection> PageDetector::Detect(const FramePyramid& frame, const cv::Mat& ignore,
                                            const std::vector<int>& skip) const {
    std::vector<Detection> found;
    if (!index_ || frame.levels.empty()) return found;
    std::vector<cv::KeyPoint> keys;
    cv::Mat desc;
    orb_->detectAndCompute(frame.levels[0], ignore, keys, desc);
    if (keys.size() < static_cast<std::size_t>(kMinInliers)) return found;
    cv::Mat indices, dists;
    index_->knnSearch(desc, indices, dists, kNeighbours, cv::flann::SearchParams(32));

    // Votes: a frame feature votes for the page of its nearest page feature when the nearest feature of any
    // other page is clearly further (the ratio test). Look-alike pages share features, so their features do not
    // compete: the runner-up is taken from pages that are not the winner's look-alikes, and the look-alikes
    // get the same vote (their pixels decide later).
    std::map<int, std::vector<std::pair<int, int>>> votes;  // page -> (frame keypoint, page keypoint)
    const int rows = static_cast<int>(owner_.size());
    for (int q = 0; q < indices.rows; ++q) {
        const int* idx = indices.ptr<int>(q);
        const int* dst = dists.ptr<int>(q);
        if (idx[0] < 0 || idx[0] >= rows || dst[0] > kMaxHamming) continue;
        const int p = owner_[idx[0]];
        const auto& alike = siblings_[p];
        int rival = kMaxHamming * 2;
        for (int k = 1; k < kNeighbours; ++k) {
            if (idx[k] < 0 || idx[k] >= rows) continue;
            const int o = owner_[idx[k]];
            if (o == p && cv::norm(pages_[p]->keypoints[localIndex_[idx[k]]].pt - pages_[p]->keypoints[localIndex_[idx[0]]].pt) < 4)
                continue;  // the same page point at another scale
            if (o != p && std::find(alike.begin(), alike.end(), o) != alike.end()) continue;
            rival = dst[k];
            break;
        }
        if (dst[0] >= kRatio * rival) continue;
        votes[p].push_back({q, localIndex_[idx[0]]});
        for (int k = 1; k < kNeighbours; ++k)
            if (idx[k] >= 0 && idx[k] < rows && owner_[idx[k]] != p && dst[k] <= dst[0] + 8 &&
                std::find(alike.begin(), alike.end(), owner_[idx[k]]) != alike.end())
                votes[owner_[idx[k]]].push_back({q, localIndex_[idx[k]]});
    }
    std::vector<std::pair<int, int>> ranked;  // (votes, page)
    for (const auto& [p, v] : votes)
        if (static_cast<int>(v.size()) >= kMinVotes && std::find(skip.begin(), skip.end(), p) == skip.end())
            ranked.push_back({static_cast<int>(v.size()), p});
    std::sort(ranked.rbegin(), ranked.rend());
    if (ranked.size() > static_cast<std::size_t>(kMaxCandidates)) ranked.resize(kMaxCandidates);

    std::vector<Detection> verified;
    for (const auto& [count, p] : ranked) {
        const auto& v = votes[p];
        std::vector<cv::Point2f> from, to;
        for (const auto& [q, k] : v) from.push_back(pages_[p]->keypoints[k].pt), to.push_back(keys[q].pt);
        cv::Mat mask;
        cv::Mat h = cv::findHomography(from, to, cv::RANSAC, 4.0, mask, 400, 0.99);
        if (h.empty() || cv::countNonZero(mask) < kMinInliers) continue;
        const Homography g = Homography(h) * PixelsToPageUnits(pages_[p]->imageSize()).inv();
        Detection d;
        if (Verify(frame, p, g, d)) verified.push_back(d);
    }
    std::sort(verified.begin(), verified.end(), [](const Detection& a, const Detection& b) { return a.match.zncc > b.match.zncc; });

    // Each placement goes to the page whose pixels fit it best, if that page wins by the margin.
    for (const Detection& d : verified) {
        const auto corners = ProjectCorners(d.pageToFrame, aligners_[d.page]->pageSize());
        const cv::Point2f centre = (corners[0] + corners[2]) * 0.5f;
        bool taken = false;
        for (const Detection& f : found) {
            const auto fc = ProjectCorners(f.pageToFrame, aligners_[f.page]->pageSize());
            if (cv::pointPolygonTest(std::vector<cv::Point2f>(fc.begin(), fc.end()), centre, false) >= 0) taken = true;
        }
        if (taken) continue;
        Detection best = d;
        double runnerUp = -1;
        std::vector<int> rivals = siblings_[d.page];
        for (const Detection& o : verified)
            if (o.page != d.page) {
                const auto oc = ProjectCorners(o.pageToFrame, aligners_[o.page]->pageSize());
                if (cv::pointPolygonTest(std::vector<cv::Point2f>(oc.begin(), oc.end()), centre, false) >= 0)
                    rivals.push_back(o.page);
            }
        for (int r : rivals) {
            if (r == best.page) continue;
            const cv::Size a = aligners_[r]->pageSize(), b = aligners_[d.page]->pageSize();
            if (std::abs(static_cast<double>(a.height) / a.width - static_cast<double>(b.height) / b.width) > 0.02)
                continue;  // another shape of page: the placement says nothing about it
            const PageMatch m = aligners_[r]->Evaluate(frame, d.pageToFrame);
            if (m.zncc > best.match.zncc) {
                runnerUp = best.match.zncc;
                best.page = r;
                best.match = m;
            } else {
                runnerUp = std::max(runnerUp, m.zncc);
            }
        }
        if (runnerUp >= 0 && best.match.zncc - runnerUp < kNearDuplicateMargin) continue;  // cannot tell them apart
        if (std::find(skip.begin(), skip.end(), best.page) != skip.end()) continue;
        if (std::any_of(found.begin(), found.end(), [&](const Detection& f) { return f.page == best.page; })) continue;
        found.push_back(best);
    }
    return found;
}

}  // namespace arbook
