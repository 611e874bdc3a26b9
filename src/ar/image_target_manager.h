#pragma once
// The one tracking manager of an AR scene: asks for permissions, loads every page's tracker data,
// starts camera and tracker, and every frame turns the tracker's result into found and lost edges on
// the pages' target handlers. At most one page is tracked at a time. While it is, the camera that draws the
// camera picture follows the tracked pose, so the page's content stays on the page in the picture.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/routines/routine.h"
#include "platform/tracker/camera_background.h"
#include "platform/tracker/image_target_handler.h"
#include "platform/tracker/tracker_types.h"

namespace arbook {

class ExperienceControl;

class ImageTargetManager : public Behaviour {
public:
    // The first manager of the scene; a later one does not replace it (and stays).
    static inline Ref<ImageTargetManager> Instance;

    // ---- designer-set ----
    std::vector<Ref<ExperienceControl>> experiences;

    // ---- state ----
    std::map<std::string, Ref<ImageTargetHandler>> imageTrackablesMap;
    Ref<CameraBackgroundBehaviour> cameraBackgroundBehaviour;
    TrackedTarget trackable;
    bool hasTrackable = false;
    Ref<ImageTargetHandler> currentlyTargeted;
    TrackingResult trackingResult;
    std::shared_ptr<const TrackingState> state;

    void SetNormalMode();
    void SetExtendedMode();
    void SetMultiMode();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    static void ResetStatics() { Instance.Reset(); }

private:
    void AddTrackerData();
    void DisableAllTrackables();
    void FollowTrackedPage(const Mat4& pose, bool found);
    Routine CopyOutAndLoad(std::string file);
    bool hasCameraBackground_ = false;
    Mat4 lastPose_{1.0f};  // the tracked page's pose from the camera on the last frame
    std::string stranger_;  // a tracked name without a handler, reported once while it stays in view
};

}  // namespace arbook
