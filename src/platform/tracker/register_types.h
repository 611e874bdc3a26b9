#pragma once
// The tracker folder's registration and reset.
namespace arbook {

class Registry;

// Component classes (ImageTargetHandler, TestTrackableEventHandler, FeaturePointBehaviour,
// CameraBackgroundBehaviour), the storage-type enum, the page script action kinds and the extraction service.
void RegisterTrackerTypes(Registry& registry);

// Tracker, tracker camera, scripted pages and pending extractions back to their start (test fixtures).
void ResetTrackerStatics();

}  // namespace arbook
