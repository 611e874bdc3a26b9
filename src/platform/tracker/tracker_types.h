#pragma once
// What the tracker hands out every frame: the camera frame it looked at and the targets it found in it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/camera_frame.h"
#include "platform/core/math.h"

namespace arbook {

// How the tracker follows targets. The option is the tracker's; the tracking manager switches it from UI controls.
enum class TrackingOption { Normal = 0, Extended = 1, Multi = 2 };
const char* TrackingOptionName(TrackingOption option);

// One camera frame (platform/core/camera_frame.h): shared pixels, rows top to bottom, with index,
// timestamp and intrinsics. The pixels are shared, not copied, between the camera, the tracker state,
// the camera background and whoever keeps the frame.
using TrackerFrame = CameraFrame;

// A target the tracker sees in this frame.
struct TrackedTarget {
    int id = 0;            // the target's id in the loaded tracker data
    std::string name;      // the target's name in the loaded tracker data
    Mat4 pose{1.0f};       // world pose: translation in column 3, rotation in the upper 3x3
    std::uint64_t nativeHandle = 0;  // the tracker's own record; 0 means no live record

    // Only a record with a live native handle counts as a present target.
    bool IsPresent() const { return nativeHandle != 0; }
};

struct TrackingResult {
    // Targets in the tracker's order; the first is the one tracking follows.
    std::vector<TrackedTarget> targets;
    // The camera frame these targets were found in, where the backend set it: a backend that recognises on
    // another thread reports an earlier frame than the one it was handed, and the picture shown must be the
    // one the poses belong to, or the models trail their pages by a frame.
    TrackerFrame seen;

    // The first target record, or null when there is none (a record may still not be present).
    const TrackedTarget* target() const { return targets.empty() ? nullptr : &targets.front(); }
    // The first target record if it counts as present, else null.
    const TrackedTarget* PresentTarget() const {
        const TrackedTarget* t = target();
        return t && t->IsPresent() ? t : nullptr;
    }
};

// One frame's tracking state: the camera image and the tracking result computed from it.
struct TrackingState {
    TrackerFrame image;
    TrackingResult result;
};

}  // namespace arbook
