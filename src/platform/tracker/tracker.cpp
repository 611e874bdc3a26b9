/*
 * Turns queued tracker data files into a target database and runs camera frames through a
 * replaceable backend. A path is resolved and queued first, and a later load reads the queue into
 * the database and tells the backend once. Each update grabs a frame, lets the backend search it
 * while tracking runs, and hands back a shared state. The backend pointer is set from construction
 * on, so calls go to it unchecked. Nothing here locks, so callers must not overlap calls from
 * several threads.
 */
#include "platform/tracker/tracker.h"

#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/tracker/scripted_backend.h"
#include "platform/tracker/tracker_camera.h"
#include "platform/tracker/tracker_file.h"
#include "platform/tracker/tracker_utility.h"

namespace arbook {

const char* TrackingOptionName(TrackingOption option) {
    switch (option) {
        case TrackingOption::Normal: return "normal";
        case TrackingOption::Extended: return "extended";
        case TrackingOption::Multi: return "multi";
    }
    return "unknown";
}

Tracker& Tracker::Instance() {
    // Allocated once and not deleted, so code running during process exit can still reach it.
    static Tracker* tracker = new Tracker();  // lives for the process, like the SDK it stands for
    return *tracker;
}

Tracker::Tracker() : backend_(std::make_unique<ScriptedTrackerBackend>()) {}

bool Tracker::StartTracker() {
    // The early return keeps Started and Stopped paired: a second start does not reach the
    // backend.
    if (running_) return true;
    running_ = true;
    backend_->Started();
    return true;
}

void Tracker::StopTracker() {
    if (!running_) return;
    running_ = false;
    backend_->Stopped();
}

void Tracker::DestroyTracker() {
    StopTracker();
    files_.clear();
    queue_.clear();
    database_.Clear();
    backend_->Destroyed();
    // The database is already empty here, so the backend sees that no targets remain. The backend
    // itself and the tracking option are kept.
    backend_->DatabaseChanged(database_);
}

bool Tracker::AddTrackerData(const std::string& path, bool isAsset) {
    std::filesystem::path resolved;
    if (isAsset) {
        std::string error;
        if (!TrackerUtility::PackagedPath(path, resolved, error)) {
            Log::Error("Tracker data \"" + path + "\" cannot be added: " + error);
            return false;
        }
    } else {
        if (path.empty()) {
            Log::Error("Tracker data cannot be added: the file path is empty");
            return false;
        }
        // Normalising is textual: "a/../b.json" and "b.json" share one key, but a relative and an
        // absolute spelling of the same file do not.
        resolved = std::filesystem::path(path).lexically_normal();
    }
    const std::string key = resolved.string();
    // emplace leaves an existing entry alone, so a failed file stays failed, and is not retried,
    // until DestroyTracker or Reset clears the map.
    auto [it, added] = files_.emplace(key, FileState::Queued);
    // The queue keeps the order of adding, which the map, sorted by path, does not.
    if (added) queue_.push_back(key);
    return it->second != FileState::Failed;
}

bool Tracker::LoadTrackerData() {
    bool allLoaded = true;
    bool changed = false;
    auto queue = std::move(queue_);
    queue_.clear();
    for (const std::string& key : queue) {
        // Loaded before the && below, so one failure does not stop later files from being read.
        bool ok = LoadFile(key);
        files_[key] = ok ? FileState::Loaded : FileState::Failed;
        allLoaded = allLoaded && ok;
        changed = changed || ok;
    }
    if (changed) backend_->DatabaseChanged(database_);
    return allLoaded;
}

bool Tracker::LoadFile(const std::filesystem::path& path) {
    const std::string label = path.string();
    std::error_code ec;
    // The error_code overload reports a file system error as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::Error("Tracker data \"" + label + "\": no such file");
        return false;
    }
    // A built file is read where it lies (its pages' pictures are read from it when needed); JSON as text.
    std::string text, error;
    std::vector<TargetDefinition> targets;
    // Zero-filled, so a file shorter than the magic is compared against zeros rather than stray
    // memory.
    char magic[sizeof kTrackerFileMagic] = {};
    std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
    const bool built = std::memcmp(magic, kTrackerFileMagic, sizeof magic) == 0;
    if (!built && !ReadTextFile(path, text, error)) {
        Log::Error("Tracker data \"" + label + "\": cannot be read");
        return false;
    }
    if (built) {
        std::vector<PageModel> models;
        if (!ReadTrackerFileAt(path, models, error)) {
            Log::Error("Tracker data \"" + label + "\": " + error);
            return false;
        }
        for (PageModel& m : models) {
            TargetDefinition t;
            t.name = m.name;
            t.size = Vec2(m.sizeMetres.width, m.sizeMetres.height);
            t.file = label;
            // Moves the whole model, so its name and size must be copied out first.
            t.model = std::make_shared<const PageModel>(std::move(m));
            targets.push_back(std::move(t));
        }
    } else if (!ParseTrackerData(text, path.parent_path(), label, targets, error)) {
        Log::Error("Tracker data \"" + label + "\": " + error);
        return false;
    }
    std::string names;
    // Gathered before the targets are moved into the database.
    for (const auto& t : targets) names += (names.empty() ? "" : ", ") + t.name;
    int added = database_.Add(std::move(targets));
    Log::Info("Tracker data \"" + label + "\" loaded: " + std::to_string(added) + " target(s) (" + names + ")");
    return true;
}

std::shared_ptr<const TrackingState> Tracker::UpdateState() {
    TrackerFrame frame;
    if (!TrackerCamera::Instance().GrabFrame(frame)) return nullptr;
    auto state = std::make_shared<TrackingState>();
    state->image = std::move(frame);
    // When stopped, Track is skipped and the result stays empty, but the image is still returned.
    if (running_ && !backend_->Track(state->image, database_, state->result)) return nullptr;
    // If the backend supplies the frame it worked on, that replaces the grabbed one, and seen is
    // then reset so the state carries a single image.
    if (!state->result.seen.empty()) state->image = std::move(state->result.seen);
    state->result.seen = {};
    return state;
}

void Tracker::SetTrackingOption(TrackingOption option) {
    option_ = option;
    backend_->OptionChanged(option);
}

void Tracker::SetBackend(std::unique_ptr<TrackerBackend> backend) {
    // The old backend is stopped before it is destroyed; the new one gets data and option before
    // Started, so it can track from its first frame.
    if (running_) backend_->Stopped();
    backend_ = backend ? std::move(backend) : std::make_unique<ScriptedTrackerBackend>();
    backend_->DatabaseChanged(database_);
    backend_->OptionChanged(option_);
    if (running_) backend_->Started();
}

void Tracker::Reset() {
    running_ = false;
    files_.clear();
    queue_.clear();
    database_.Clear();
    option_ = TrackingOption::Normal;
    backend_ = std::make_unique<ScriptedTrackerBackend>();
}

}  // namespace arbook
