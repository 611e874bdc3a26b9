#pragma once
// "A camera pointing at the book", anywhere: page pictures composited under scripted poses onto a backdrop,
// with the faults of a real phone camera (motion blur, sensor noise, drifting light, a hand over the page,
// JPEG compression). Seeded and deterministic: the same script and frame number give the same pixels, and the
// true page corners come with every frame, so tests and benchmarks can measure the tracker against them.
//
// A camera script (JSON; docs/tracker.md):
//   {"format": 1, "seed": 7, "size": [640, 480], "fov": 60, "fps": 30,
//    "tracker": "../streaming/tracker/ARTest.json",      // the pages' pictures and sizes
//    "backdrop": 3, "noise": 2.0, "blur": 0.5, "lighting": 0.1, "jpeg": 85,
//    "pages": [{"target": "Page1", "keys": [{"at": 0.1, "position": [0, 0, 0.5], "rotation": [-90, 0, 0]},
//                                          {"at": 5.5, "position": [0.02, 0, 0.5], "rotation": [-90, 0, 5]}]}],
//    "occlusions": [{"target": "Page1", "from": 2, "to": 3, "cover": 0.5}]}
// A page is in view from its first key to its last; poses between keys are interpolated.
#include <array>
#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/core/math.h"
#include "platform/tracker/page_pose.h"

namespace arbook {

struct SyntheticPose {
    double at = 0;
    Vec3 position{0, 0, 0.5f};
    Vec3 rotation{-90, 0, 0};  // Euler degrees (Z, then X, then Y), as scripts give them everywhere
};

struct SyntheticPageTrack {
    std::string target;
    std::vector<SyntheticPose> keys;  // by time
};

struct SyntheticOcclusion {
    std::string target;
    double from = 0, to = 0;
    double cover = 0.5;  // share of the page's width covered, from its left edge
};

struct SyntheticScript {
    std::uint32_t seed = 1;
    cv::Size size{640, 480};
    double fov = 60;  // vertical, degrees
    double fps = 30;
    std::uint32_t backdrop = 1;
    double noise = 0;     // grey levels, standard deviation
    double blur = 0;      // exposure as a share of the frame time: motion blur along the page's motion
    double lighting = 0;  // relative gain swing of the light over time
    int jpeg = 0;         // JPEG quality 1..100; 0 for none
    std::vector<SyntheticPageTrack> pages;
    std::vector<SyntheticOcclusion> occlusions;
    std::string trackerData;  // resolved path of the tracker data naming the pages' pictures

    // Parse a camera script's text; relative paths resolve against baseDir. False with a reason.
    static bool Parse(const std::string& text, const std::string& baseDir, SyntheticScript& out, std::string& error);
};

// One page as the camera saw it.
struct SyntheticTruth {
    std::string target;
    std::array<cv::Point2f, 4> corners;  // frame pixels, top left first, clockwise
    Mat4 pose{1.0f};
    double inView = 0;   // share of the page inside the frame
    double covered = 0;  // share covered by an occluder
};

class SyntheticCamera {
public:
    // Page pictures by target name (8-bit BGR or grey) and their printed sizes.
    struct PagePicture {
        cv::Mat picture;
        cv::Size2f metres;
    };
    SyntheticCamera(SyntheticScript script, std::map<std::string, PagePicture> pages);
    // Reads the pages' pictures from the script's tracker data. False with a reason.
    static bool Load(const std::string& scriptPath, std::unique_ptr<SyntheticCamera>& out, std::string& error);

    // The frame at `timeSeconds` (8-bit BGR), the `frameNumber` seeding its noise, and the truth.
    cv::Mat Render(double timeSeconds, std::uint64_t frameNumber, std::vector<SyntheticTruth>* truth = nullptr) const;

    const SyntheticScript& script() const { return script_; }
    CameraIntrinsics intrinsics() const { return camera_; }
    // The pose of a page at a time, false when it is not in view then.
    bool PoseAt(const SyntheticPageTrack& track, double t, Mat4& pose) const;

private:
    SyntheticScript script_;
    std::map<std::string, std::vector<cv::Mat>> pyramids_;  // per page, halving
    std::map<std::string, cv::Size2f> metres_;
    cv::Mat backdrop_;
    CameraIntrinsics camera_;
};

}  // namespace arbook
