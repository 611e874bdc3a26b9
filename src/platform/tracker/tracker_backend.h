#pragma once
// The recognition half of the tracker: camera frames in, tracked targets out.
// Tracker (tracker.h) owns one backend and does everything around it (tracker data files, the camera,
// running state), so a backend only recognises. The scripted backend (scripted_backend.h) reports what a
// script says; an image-recognition backend works on the frame's pixels behind the same calls.
#include <string>

#include "platform/tracker/tracker_data.h"
#include "platform/tracker/tracker_types.h"

namespace arbook {

class TrackerBackend {
public:
    virtual ~TrackerBackend() = default;
    virtual std::string Name() const = 0;

    // The image tracker starts or stops; a stopped tracker is not asked to Track.
    virtual void Started() {}
    virtual void Stopped() {}
    // The tracker was destroyed: forget everything learnt from the loaded tracker data.
    virtual void Destroyed() {}
    // The loaded tracker data changed (a file was loaded, or all were dropped).
    virtual void DatabaseChanged(const TrackerDatabase& /*database*/) {}
    virtual void OptionChanged(TrackingOption /*option*/) {}

    // Find the database's targets in one camera frame and fill `out` (empty when none is seen).
    // False when the frame gives no tracking state at all.
    virtual bool Track(const TrackerFrame& frame, const TrackerDatabase& database, TrackingResult& out) = 0;
};

}  // namespace arbook
