#pragma once
// The image tracker: one per process, reached through Tracker::Instance().
//
//   Tracker& tracker = Tracker::Instance();
//   tracker.StartTracker();
//   tracker.AddTrackerData("tracker/Pages.json", /*isAsset=*/true);
//   tracker.LoadTrackerData();
//   TrackerCamera::Instance().Start();
//   ... every frame:
//   if (auto state = tracker.UpdateState())
//       if (const TrackedTarget* t = state->result.PresentTarget()) { ... t->name, t->id, t->pose ... }
//
// The tracker reads tracker data files (tracker_data.h), takes each frame from the tracker camera
// (tracker_camera.h) and lets its backend (tracker_backend.h) find the loaded targets in it. The scripted
// backend is the default.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/tracker/tracker_backend.h"
#include "platform/tracker/tracker_data.h"
#include "platform/tracker/tracker_types.h"

namespace arbook {

class Tracker {
public:
    static Tracker& Instance();

    // ---- the image tracker ----
    // Start tracking (again); tracker data loaded before stays loaded.
    bool StartTracker();
    void StopTracker();
    // Stop, and drop every tracker data file added or loaded; StartTracker brings up a fresh tracker.
    void DestroyTracker();
    bool IsTrackerRunning() const { return running_; }

    // ---- tracker data ----
    // Queue a tracker data file for the next LoadTrackerData. isAsset: a packaged file, named relative to the
    // package (TrackerUtility::PackagedFolder()); otherwise an ordinary file path. Adding a file that is
    // already added, loaded or failed is a quiet no-op (every page may name the same shared file).
    // False for an unusable name (logged as an error) or a file that failed to load before (logged then).
    bool AddTrackerData(const std::string& path, bool isAsset);
    // Read every queued file. A file that is missing or malformed is logged as an error and skipped; the
    // others load. True when every queued file loaded (or none was queued).
    bool LoadTrackerData();
    const TrackerDatabase& Database() const { return database_; }

    // ---- per frame ----
    // One camera frame through the tracker. Null when the frame gives no state: the camera is not running or
    // gave no frame, or the backend gave none. With the image tracker stopped, the state holds the camera image
    // and no targets.
    std::shared_ptr<const TrackingState> UpdateState();

    void SetTrackingOption(TrackingOption option);
    TrackingOption GetTrackingOption() const { return option_; }

    // ---- backend ----
    // Replace the backend (null: a fresh scripted backend). It is told the loaded data, option and running state.
    void SetBackend(std::unique_ptr<TrackerBackend> backend);
    TrackerBackend& Backend() { return *backend_; }

    // Back to the start: stopped, no tracker data, normal option, a fresh scripted backend.
    void Reset();

private:
    Tracker();
    enum class FileState { Queued, Loaded, Failed };
    bool LoadFile(const std::filesystem::path& path);

    std::unique_ptr<TrackerBackend> backend_;
    TrackerDatabase database_;
    // Resolved path -> state, in the order files were added.
    std::map<std::string, FileState> files_;
    std::vector<std::string> queue_;
    TrackingOption option_ = TrackingOption::Normal;
    bool running_ = false;
};

}  // namespace arbook
