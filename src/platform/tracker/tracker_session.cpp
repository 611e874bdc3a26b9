#include "platform/tracker/tracker_session.h"

#include <memory>

#include <opencv2/imgproc.hpp>

#include "platform/tracker/tracker_file.h"

namespace arbook {

bool TrackerSession::Load(const std::string& bytes, std::string& error) {
    std::vector<PageModel> models;
    if (!ReadTrackerFile(bytes, models, error)) return false;
    // The detector's hashed index draws its hash bits from the thread's OpenCV generator: from its first state,
    // the same pages give the same index whatever ran on this thread before, so a session answers the same in
    // a fresh browser worker and in a long-running native process.
    cv::theRNG() = cv::RNG();
    std::vector<std::shared_ptr<const PageModel>> pages;
    for (PageModel& m : models) pages.push_back(std::make_shared<const PageModel>(std::move(m)));
    tracker_.SetPages(std::move(pages));
    targets_.clear();
    return true;
}

const std::vector<SessionTarget>& TrackerSession::Frame(const std::uint8_t* pixels, int width, int height,
                                                        int channels, double timeSeconds, CameraIntrinsics camera) {
    targets_.clear();
    if (!pixels || width <= 0 || height <= 0 || (channels != 1 && channels != 4)) return targets_;
    // The caller's pixels are only read: the grey picture is either a view of them or a converted copy.
    const cv::Mat image(height, width, channels == 1 ? CV_8UC1 : CV_8UC4, const_cast<std::uint8_t*>(pixels));
    cv::Mat grey = image;
    if (channels == 4) cv::cvtColor(image, grey, cv::COLOR_RGBA2GRAY);
    if (!camera.known()) camera = CameraIntrinsics::FromFieldOfView(width, height, 60.0f);
    for (const TrackedPage& p : tracker_.Process(grey, timeSeconds, camera)) {
        SessionTarget t;
        t.id = p.page + 1;
        t.name = p.name;
        for (int i = 0; i < 4; ++i) {
            t.corners[2 * i] = p.corners[i].x, t.corners[2 * i + 1] = p.corners[i].y;
            t.rawCorners[2 * i] = p.rawCorners[i].x, t.rawCorners[2 * i + 1] = p.rawCorners[i].y;
        }
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) t.pose[4 * c + r] = p.pose[c][r];
        t.detectedNow = p.detectedNow;
        targets_.push_back(std::move(t));
    }
    return targets_;
}

}  // namespace arbook
