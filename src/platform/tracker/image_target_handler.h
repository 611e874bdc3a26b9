#pragma once
// The target handler of a printed page (one per image target), and the two scene-only components that come
// with the tracking kit.
//
// The tracking manager gives the handler track success when the tracker first recognises its target and
// track fail when the target leaves (or another page replaces it); the handler places itself at the
// tracked pose and raises found, or raises lost. A page's controller subscribes to both events.
#include <string>

#include "platform/core/component.h"
#include "platform/core/event_list.h"
#include "platform/core/math.h"
#include "platform/tracker/target_event.h"

namespace arbook {

// Where a handler's tracker data file lies.
enum class TrackerStorage { Packaged = 0, AbsolutePath = 1 };

class ImageTargetHandler : public Behaviour {
public:
    // ---- designer-set ----
    std::string targetName;           // the target's name in the tracker data
    std::string trackerDataFileName;  // the file holding the target's tracker data; may be empty
    TrackerStorage storageType = TrackerStorage::Packaged;

    // ---- events ----
    TargetEvent found;
    TargetEvent lost;
    // The same edges as calls bound in scene data, made after the subscribers of found and lost.
    EventList onTargetFound;
    EventList onTargetLost;

    // Place this object at the pose (world position and rotation), then raise found.
    void OnTrackSuccess(int id, const std::string& name, const Mat4& pose);
    // Raise lost; nothing else changes.
    void OnTrackFail();

    // Between a track success and the next track fail.
    bool IsTracked() const { return tracked_; }
    // The id given with the last track success (0 before any).
    int trackedId() const { return trackedId_; }

private:
    bool tracked_ = false;
    int trackedId_ = 0;
};

// A target handler with nothing added, for scenes that want the plain kit handler.
class TestTrackableEventHandler : public ImageTargetHandler {};

// The kit's feature-point display, with nothing added; it only has to exist in scenes.
class FeaturePointBehaviour : public Behaviour {};

}  // namespace arbook
