#pragma once
// The image tracker behind an interface of bytes and numbers, for callers that are not C++: the browser's
// tracker worker (web/tracker/) drives it through a few C functions. A session holds the pages of one built
// tracker data file and follows them through the frames it is given, exactly as the image backend does.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/camera_frame.h"
#include "platform/tracker/image_tracker.h"

namespace arbook {

struct SessionTarget {
    int id = 0;                      // the page's place in the file, from 1 (the tracker's target id)
    std::string name;
    std::array<float, 8> corners{};  // smoothed, frame pixels: x, y of top left, top right, bottom right, bottom left
    std::array<float, 8> rawCorners{};  // as aligned in this frame
    std::array<float, 16> pose{};    // camera-relative, column-major (docs/tracker.md's pose convention)
    bool detectedNow = false;
};

class TrackerSession {
public:
    // Replace the pages with those of a built tracker data file's bytes; false with a reason, pages unchanged.
    bool Load(const std::string& bytes, std::string& error);
    // One frame: `channels` 1 (grey) or 4 (RGBA), rows from the top, tightly packed. Unknown intrinsics
    // (fx or fy 0) are a 60 degree vertical field of view, as for any camera frame without a lens.
    const std::vector<SessionTarget>& Frame(const std::uint8_t* pixels, int width, int height, int channels,
                                            double timeSeconds, CameraIntrinsics camera);
    // Forget what is followed: the next frame is looked at afresh.
    void Forget() { tracker_.Forget(); }

    std::size_t PageCount() const { return tracker_.PageCount(); }
    const ImageTrackerStats& stats() const { return tracker_.stats(); }
    const std::vector<SessionTarget>& targets() const { return targets_; }

private:
    ImageTracker tracker_;
    std::vector<SessionTarget> targets_;
};

}  // namespace arbook
