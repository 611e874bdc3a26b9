/*
 * Registers the tracker's component classes, their fields and the storage enum with the registry,
 * and returns the tracker's shared objects to their start. Both functions hold no state of their
 * own and pass straight on to other modules.
 */
#include "platform/tracker/register_types.h"

#include "platform/core/registry.h"
#include "platform/tracker/camera_background.h"
#include "platform/tracker/image_target_handler.h"
#include "platform/tracker/scripted_backend.h"
#include "platform/tracker/tracker.h"
#include "platform/tracker/camera_background.h"
#include "platform/tracker/tracker_camera.h"
#include "platform/tracker/tracker_utility.h"

namespace arbook {

void RegisterTrackerTypes(Registry& registry) {
    InstallCameraBackgroundDrawSource();
    registry.Enum<TrackerStorage>({{"Packaged", 0}, {"AbsolutePath", 1}});
    registry.Class<ImageTargetHandler, Behaviour>("ImageTargetHandler")
        .Field("targetName", &ImageTargetHandler::targetName)
        .Field("trackerDataFileName", &ImageTargetHandler::trackerDataFileName)
        .Field("storageType", &ImageTargetHandler::storageType)
        .Method("OnTrackFail", &ImageTargetHandler::OnTrackFail);
    // Adds no fields of its own and names ImageTargetHandler, not Behaviour, as its base.
    registry.Class<TestTrackableEventHandler, ImageTargetHandler>("TestTrackableEventHandler");
    registry.Class<FeaturePointBehaviour, Behaviour>("FeaturePointBehaviour");
    registry.Class<CameraBackgroundBehaviour, Behaviour>("CameraBackgroundBehaviour");
    RegisterTrackerScriptActions();
    RegisterTrackerUtilityService();
}

// Takes no Registry: it acts on the process-wide tracker objects, so everything that uses them
// sees the reset, while the registrations stay as they are.
void ResetTrackerStatics() {
    Tracker::Instance().Reset();
    TrackerCamera::Instance().Reset();
    TrackerUtility::CancelExtractions();
}

}  // namespace arbook
