#include "platform/tracker/page_detector.h"

#include <algorithm>
#include <map>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/core/log.h"
#include "platform/tracker/tracker_file.h"

namespace arbook {
namespace {

constexpr int kFrameFeatures = 1000;
constexpr int kNeighbours = 4;
constexpr int kMaxHamming = 70;
// Neighbours further than this are not looked at even as rivals in the ratio test (0.82 x 100 > 70).
constexpr int kMaxRivalHamming = 100;
// Applied to the rival's distance. With no rival found the distance stands at 2 x 70 = 140, and
// 0.82 x 140 = 114.8 lies above kMaxHamming, so such a match passes the ratio test.
constexpr double kRatio = 0.82;
constexpr int kMinVotes = 12;
constexpr int kMinInliers = 12;
constexpr int kMaxCandidates = 3;
constexpr int kMinMatchedCells = 6;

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
    std::vector<cv::Mat> blocks;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        const cv::Mat& d = pages_[p]->descriptors;
        if (d.empty()) continue;
        blocks.push_back(d.isContinuous() ? d : d.clone());
        if (!d.isContinuous()) copies_.push_back(blocks.back());
        for (int k = 0; k < d.rows; ++k) owner_.push_back(static_cast<int>(p)), localIndex_.push_back(k);
    }
    if (!owner_.empty()) index_ = std::make_unique<FeatureIndex>(blocks);
    // Look-alikes: small versions of the pictures that correlate strongly. Each is made from the pyramid level
    // nearest its size (a page read from a built file decodes only that one) and brightness-normalised to unit
    // length, so a correlation is a dot product. Pairs are screened first on far smaller versions (which
    // correlate at least as well as the larger ones where pages are alike), so a thousand pages take
    // milliseconds rather than seconds.
    siblings_.resize(pages_.size());
    const cv::Size thumb(48, 64), coarse(12, 16);
    const auto normalised = [](const cv::Mat& small, cv::Mat row) {
        cv::Mat f;
        small.reshape(1, 1).convertTo(f, CV_32F);
        f -= cv::mean(f)[0];
        const double norm = cv::norm(f);
        if (norm > 1e-3) f.convertTo(row, CV_32F, 1.0 / norm);
    };
    const int n = static_cast<int>(pages_.size());
    cv::Mat fine(n, thumb.area(), CV_32F, cv::Scalar(0)), screen(n, coarse.area(), CV_32F, cv::Scalar(0));
    for (int p = 0; p < n; ++p) {
        std::size_t level = 0;
        cv::Size size = pages_[p]->imageSize();
        while (level + 1 < PagePyramidLevels(*pages_[p]) && (size.width + 1) / 2 >= thumb.width)
            size = cv::Size((size.width + 1) / 2, (size.height + 1) / 2), ++level;
        const cv::Mat picture = PagePyramidLevel(*pages_[p], level);
        if (picture.empty()) continue;
        cv::Mat small, smaller;
        cv::resize(picture, small, thumb, 0, 0, cv::INTER_AREA);
        cv::resize(small, smaller, coarse, 0, 0, cv::INTER_AREA);
        normalised(small, fine.row(p));
        normalised(smaller, screen.row(p));
    }
    const auto dot = [](const float* a, const float* b, int len) {
        float sum = 0;
        for (int i = 0; i < len; ++i) sum += a[i] * b[i];
        return sum;
    };
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            if (dot(screen.ptr<float>(a), screen.ptr<float>(b), screen.cols) <= 0.35f) continue;
            if (dot(fine.ptr<float>(a), fine.ptr<float>(b), fine.cols) > 0.45f) {
                siblings_[a].push_back(b);
                siblings_[b].push_back(a);
            }
        }
}

PageDetector::~PageDetector() = default;

std::shared_ptr<const PageAligner> PageDetector::Aligner(int page) const {
    std::lock_guard<std::mutex> lock(alignersMutex_);
    for (auto it = aligners_.begin(); it != aligners_.end(); ++it)
        if (it->first == page) {
            aligners_.splice(aligners_.begin(), aligners_, it);
            return it->second;
        }
    const PageModel& model = *pages_[page];
    std::shared_ptr<const PageAligner> made;
    if (!model.pyramid.empty()) {
        made = std::make_shared<PageAligner>(model);
    } else {
        PageModel pictures;  // the aligner reads the pyramid only
        pictures.pyramid = PagePyramid(model);
        if (pictures.pyramid.empty())
            Log::Error("Tracker data: page \"" + model.name + "\": its picture in the file is damaged; the page cannot be recognised");
        made = std::make_shared<PageAligner>(pictures);
    }
    aligners_.emplace_front(page, made);
    if (aligners_.size() > kKeptAligners) aligners_.pop_back();
    return made;
}

bool PageDetector::Verify(const FramePyramid& frame, int page, const Homography& start, Detection& out) const {
    const cv::Size size = frame.levels[0].size();
    if (!Plausible(ProjectCorners(start, PageSize(page)), size)) return false;
    const std::shared_ptr<const PageAligner> aligner = Aligner(page);
    AlignResult a = aligner->Align(frame, start, 1);
    if (!a.ok || !Plausible(ProjectCorners(a.pageToFrame, PageSize(page)), size)) return false;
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
    thread_local std::vector<std::vector<FeatureMatch>> near;
    index_->Search(desc, kNeighbours, kMaxRivalHamming, near);

    // Votes: a frame feature votes for the page of its nearest page feature when the nearest feature of any
    // other page is clearly further (the ratio test). Look-alike pages share features, so their features do not
    // compete: the runner-up is taken from pages that are not the winner's look-alikes, and the look-alikes
    // get the same vote (their pixels decide later).
    std::map<int, std::vector<std::pair<int, int>>> votes;  // page -> (frame keypoint, page keypoint)
    const int rows = static_cast<int>(owner_.size());
    for (int q = 0; q < static_cast<int>(near.size()); ++q) {
        const std::vector<FeatureMatch>& m = near[static_cast<std::size_t>(q)];
        if (m.empty() || m[0].row >= rows || m[0].distance > kMaxHamming) continue;
        const int p = owner_[m[0].row];
        const auto& alike = siblings_[p];
        int rival = kMaxHamming * 2;
        for (std::size_t k = 1; k < m.size(); ++k) {
            const int o = owner_[m[k].row];
            if (o == p && cv::norm(pages_[p]->keypoints[localIndex_[m[k].row]].pt - pages_[p]->keypoints[localIndex_[m[0].row]].pt) < 4)
                continue;  // the same page point at another scale
            if (o != p && std::find(alike.begin(), alike.end(), o) != alike.end()) continue;
            rival = m[k].distance;
            break;
        }
        if (m[0].distance >= kRatio * rival) continue;
        votes[p].push_back({q, localIndex_[m[0].row]});
        for (std::size_t k = 1; k < m.size(); ++k)
            if (owner_[m[k].row] != p && m[k].distance <= m[0].distance + 8 &&
                std::find(alike.begin(), alike.end(), owner_[m[k].row]) != alike.end())
                votes[owner_[m[k].row]].push_back({q, localIndex_[m[k].row]});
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
        const Homography g = Homography(h) * PixelsToPageUnits(PageSize(p)).inv();
        Detection d;
        if (Verify(frame, p, g, d)) verified.push_back(d);
    }
    std::sort(verified.begin(), verified.end(), [](const Detection& a, const Detection& b) { return a.match.zncc > b.match.zncc; });

    // Each placement goes to the page whose pixels fit it best, if that page wins by the margin.
    for (const Detection& d : verified) {
        const auto corners = ProjectCorners(d.pageToFrame, PageSize(d.page));
        const cv::Point2f centre = (corners[0] + corners[2]) * 0.5f;
        bool taken = false;
        for (const Detection& f : found) {
            const auto fc = ProjectCorners(f.pageToFrame, PageSize(f.page));
            if (cv::pointPolygonTest(std::vector<cv::Point2f>(fc.begin(), fc.end()), centre, false) >= 0) taken = true;
        }
        if (taken) continue;
        Detection best = d;
        double runnerUp = -1;
        std::vector<int> rivals = siblings_[d.page];
        for (const Detection& o : verified)
            if (o.page != d.page) {
                const auto oc = ProjectCorners(o.pageToFrame, PageSize(o.page));
                if (cv::pointPolygonTest(std::vector<cv::Point2f>(oc.begin(), oc.end()), centre, false) >= 0)
                    rivals.push_back(o.page);
            }
        for (int r : rivals) {
            if (r == best.page) continue;
            const cv::Size a = PageSize(r), b = PageSize(d.page);
            if (std::abs(static_cast<double>(a.height) / a.width - static_cast<double>(b.height) / b.width) > 0.02)
                continue;  // another shape of page: the placement says nothing about it
            const PageMatch m = Aligner(r)->Evaluate(frame, d.pageToFrame);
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
