/*
 * Answers each tracking request from a list of pages put in view by calls, without looking at the
 * frame. Showing, hiding and replacing edit that list, and its order is the order of the report.
 * Track looks each name up in the loaded database for the target's id.
 */
#include "platform/tracker/scripted_backend.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/tracker/tracker.h"

namespace arbook {

ScriptedTrackerBackend* ScriptedTrackerBackend::Current() {
    return dynamic_cast<ScriptedTrackerBackend*>(&Tracker::Instance().Backend());
}

bool ScriptedTrackerBackend::Track(const TrackerFrame& /*frame*/, const TrackerDatabase& database,
                                   TrackingResult& out) {
    // A skipped frame leaves `out` untouched, unlike a frame with no pages, which returns true
    // with an empty list.
    if (skipStates_ > 0) {
        --skipStates_;
        return false;
    }
    out.targets.clear();
    for (const Page& page : pages_) {
        const TargetDefinition* def = database.Find(page.name);
        if (!def) {
            // insert() reports true for a new name only, so the warning is not repeated every
            // frame.
            if (warned_.insert(page.name).second)
                Log::Warning("Scripted page \"" + page.name +
                             "\" is in no loaded tracker data; the tracker does not see it");
            continue;
        }
        TrackedTarget t;
        t.id = def->id;
        t.name = def->name;
        t.pose = page.pose;
        t.nativeHandle = page.handle ? *page.handle : static_cast<std::uint64_t>(def->id);
        out.targets.push_back(std::move(t));
    }
    return true;
}

void ScriptedTrackerBackend::ShowPage(const std::string& name, const Mat4& pose, std::optional<std::uint64_t> handle) {
    for (Page& p : pages_)
        if (p.name == name) {
            p.pose = pose;
            p.handle = handle;
            return;
        }
    pages_.push_back({name, pose, handle});
}

bool ScriptedTrackerBackend::HidePage(const std::string& name) {
    auto it = std::find_if(pages_.begin(), pages_.end(), [&](const Page& p) { return p.name == name; });
    if (it == pages_.end()) return false;
    pages_.erase(it);
    return true;
}

bool ScriptedTrackerBackend::ReplacePage(const std::string& oldName, const std::string& newName, const Mat4& pose) {
    if (!InView(oldName)) return false;
    // Both names are removed before the insert, so a newName already in view moves to the front
    // instead of being listed twice.
    HidePage(oldName);
    HidePage(newName);
    pages_.insert(pages_.begin(), Page{newName, pose, std::nullopt});
    return true;
}

// Takes the larger count, not the sum: with 3 frames pending, a call with 2 leaves 3. Negative
// counts act as 0.
void ScriptedTrackerBackend::SkipStates(int frames) { skipStates_ = std::max(skipStates_, std::max(0, frames)); }

bool ScriptedTrackerBackend::InView(const std::string& name) const {
    return std::any_of(pages_.begin(), pages_.end(), [&](const Page& p) { return p.name == name; });
}

}  // namespace arbook
