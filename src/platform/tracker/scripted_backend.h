#pragma once
// The scripted backend: reports the pages a script puts in front of the camera, with the pose the script
// gives, instead of recognising them in the pixels. The default backend in tests and in `arbook play`.
//
// The script drives it through the script action kinds "page", "page_lost", "page_replace" and "no_state"
// (docs/tracker.md), or directly:
//   auto* pages = ScriptedTrackerBackend::Current();
//   pages->ShowPage("Page1", math::TRS(pos, rot, Vec3(1)));   // appears, or moves when already in view
//   pages->ReplacePage("Page1", "Page2", pose);                 // Page2 takes Page1's place, reported first
//   pages->HidePage("Page2");
//   pages->SkipStates(3);                                       // the next 3 frames give no state
//
// Only targets of loaded tracker data are reported: a page no loaded file holds is left out (with one warning
// per name), as a real tracker would not recognise it.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/tracker/tracker_backend.h"

namespace arbook {

class ScriptedTrackerBackend : public TrackerBackend {
public:
    struct Page {
        std::string name;
        Mat4 pose{1.0f};
        // Reported native handle; by default the target's id (never 0). A script may give 0 to report a
        // record that is no longer live.
        std::optional<std::uint64_t> handle;
    };

    // The current backend if it is the scripted one, else null.
    static ScriptedTrackerBackend* Current();

    std::string Name() const override { return "scripted"; }
    bool Track(const TrackerFrame& frame, const TrackerDatabase& database, TrackingResult& out) override;

    // A page comes into view (reported after those already in view) or, when in view, moves.
    void ShowPage(const std::string& name, const Mat4& pose, std::optional<std::uint64_t> handle = std::nullopt);
    // False when the page is not in view.
    bool HidePage(const std::string& name);
    // `newName` takes the place of `oldName` in one frame and is reported first. False when `oldName` is not in
    // view (nothing changes).
    bool ReplacePage(const std::string& oldName, const std::string& newName, const Mat4& pose);
    void HideAll() { pages_.clear(); }
    // The next `frames` frames give no tracking state.
    void SkipStates(int frames);

    const std::vector<Page>& pages() const { return pages_; }
    bool InView(const std::string& name) const;

private:
    std::vector<Page> pages_;  // in report order
    int skipStates_ = 0;
    std::set<std::string> warned_;
};

// The "page", "page_lost", "page_replace" and "no_state" script action kinds.
void RegisterTrackerScriptActions();

}  // namespace arbook
