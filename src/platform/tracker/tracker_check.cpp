/*
 * Runs pictures and video frames through an image tracker backend and saves a copy of each with
 * the found pages outlined. CheckFrames opens each file, resets the backend and passes the decoded
 * frames to CheckOne, which tracks, projects each pose back into the picture, draws and saves.
 * Each result goes to the report callback as soon as it is ready. The targets and their sizes come
 * from the shared Tracker's database, which has to be loaded first.
 */
#include "platform/tracker/tracker_check.h"

#include <cstdio>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/tracker/camera_sources.h"
#include "platform/tracker/image_backend.h"
#include "platform/tracker/tracker.h"

namespace arbook {
namespace {

FrameCheck CheckOne(ImageTrackerBackend& backend, const CameraCalibration& calibration, const cv::Mat& bgr,
                    std::uint64_t index, std::string label, const std::filesystem::path& outPicture) {
    // Without a calibration the lens is taken to have a 60 degree field of view, so poses are then
    // only as good as that guess.
    const CameraIntrinsics cam = calibration.size.area() > 0 ? calibration.For(bgr.size())
                                                              : CameraIntrinsics::FromFieldOfView(bgr.cols, bgr.rows, 60);
    TrackerFrame frame;
    // The index runs on across files and starts at 1, so timestamps always rise: frame 1 is at
    // 1/30 s, frame 30 at 1 s, whatever the video's own rate.
    MakeCameraFrame(bgr, cam, static_cast<double>(index) / 30.0, frame);
    frame.index = index;
    TrackingResult result;
    const TrackerDatabase& database = Tracker::Instance().Database();
    backend.Track(frame, database, result);
    FrameCheck check;
    check.label = std::move(label);
    cv::Mat drawn = bgr.clone();
    for (const TrackedTarget& t : result.targets) {
        const TargetDefinition* def = database.Find(t.name);
        // A target that is not in the database has no page size to project, so it is neither drawn
        // nor reported.
        if (!def) continue;
        PageSighting seen{t.name, ProjectPageCorners(t.pose, cv::Size2f(def->size.x, def->size.y), cam)};
        std::vector<cv::Point> quad;
        for (const auto& c : seen.corners) quad.emplace_back(cvRound(c.x), cvRound(c.y));
        cv::polylines(drawn, quad, true, cv::Scalar(255, 0, 255), 3, cv::LINE_AA);
        cv::putText(drawn, t.name, quad[0] + cv::Point(6, 24), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar(255, 0, 255), 2);
        check.pages.push_back(std::move(seen));
    }
    // When the write fails, the pages found still go out in the same report, next to the error.
    if (!cv::imwrite(outPicture.string(), drawn)) check.error = "cannot write \"" + outPicture.string() + "\"";
    return check;
}

}  // namespace

int CheckFrames(ImageTrackerBackend& backend, const std::vector<std::string>& files, const CameraCalibration& calibration,
                const std::string& outDir, const std::function<void(const FrameCheck&)>& report) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    int unreadable = 0;
    std::uint64_t index = 0;
    for (const std::string& f : files) {
        const std::string stem = std::filesystem::path(f).stem().string();
        backend.Stopped();  // files are unrelated: each is recognised afresh
        // A file that looks like a picture but decodes to nothing falls through and is tried as a
        // video.
        if (cv::haveImageReader(f)) {
            const cv::Mat bgr = cv::imread(f, cv::IMREAD_COLOR);
            if (!bgr.empty()) {
                report(CheckOne(backend, calibration, bgr, ++index, f, std::filesystem::path(outDir) / (stem + ".png")));
                continue;
            }
        }
        cv::VideoCapture video(f, cv::CAP_FFMPEG);
        cv::Mat bgr;
        int n = 0;
        while (video.isOpened() && video.read(bgr) && !bgr.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "_%05d.png", n);
            report(CheckOne(backend, calibration, bgr, ++index, f + "#" + std::to_string(n),
                            std::filesystem::path(outDir) / (stem + name)));
            ++n;
        }
        // Covers both a video that does not open and one that opens without giving a frame.
        if (n == 0) {
            FrameCheck bad;
            bad.label = f;
            bad.error = "\"" + f + "\" is neither a picture nor a video that can be read";
            report(bad);
            ++unreadable;
        }
    }
    return unreadable;
}

}  // namespace arbook
