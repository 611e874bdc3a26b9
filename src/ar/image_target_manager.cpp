/*
 * Turns the tracker's per-frame result into found and lost edges on page handlers, and moves the
 * drawing camera with the page. Awake numbers the experiences and finds the camera background;
 * Start maps target names to handlers, then starts the tracker, loads the data files those
 * handlers name and starts the camera. Update compares the tracked name with currentlyTargeted,
 * the one page that counts as found, and raises edges only on a change. Pausing stops tracker and
 * camera, and destruction also takes the tracker down.
 */
#include "ar/image_target_manager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "ar/experience_control.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/application.h"
#include "platform/device/permissions.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/tracker/tracker.h"
#include "platform/tracker/tracker_camera.h"
#include "platform/tracker/tracker_utility.h"

namespace arbook {
namespace {
// An empty text counts as blank too. The unsigned char matters: isspace is undefined for negative
// values, which bytes of UTF-8 names can be as plain char.
bool Blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}
}  // namespace

void ImageTargetManager::Awake() {
    if (!Instance) Instance = Ref<ImageTargetManager>(this);
    // An empty slot is skipped but still uses up its number, so numbers stay equal to list
    // positions.
    for (std::size_t i = 0; i < experiences.size(); ++i)
        if (experiences[i]) experiences[i]->experienceNumber = static_cast<int>(i);
    auto answers = Permissions::Request(std::vector<std::string>{"android.permission.WRITE_EXTERNAL_STORAGE", "android.permission.CAMERA"});
    bool all = answers.size() == 2 &&
               std::all_of(answers.begin(), answers.end(), [](PermissionResult r) { return r == PermissionResult::Granted; });
    Log::Info(all ? "We have all the permissions!" : "Some permission(s) are not granted...");
    cameraBackgroundBehaviour = Engine::Get().FindObjectOfType<CameraBackgroundBehaviour>();
    // Kept apart from the reference: if the component dies later, Update still raises edges and
    // only the drawing steps are skipped.
    hasCameraBackground_ = static_cast<bool>(cameraBackgroundBehaviour);
    if (!hasCameraBackground_) Log::Error("ImageTargetManager: the camera background component cannot be found");
}

void ImageTargetManager::Start() {
    QualitySettings::SetVSyncCount(0);
    Application::SetTargetFrameRate(60);
    imageTrackablesMap.clear();
    for (auto& handler : Engine::Get().FindObjectsOfType<ImageTargetHandler>()) {
        const std::string& name = handler->targetName;
        if (name.empty() || Blank(name)) continue;
        if (imageTrackablesMap.count(name)) {
            // Names must be unique: the first handler keeps the name.
            Log::Error("ImageTargetManager: duplicate target name \"" + name + "\" on \"" +
                       handler->gameObject()->Path() + "\"; keeping \"" +
                       imageTrackablesMap[name]->gameObject()->Path() + "\"");
            continue;
        }
        imageTrackablesMap[name] = handler;
        Log::Info("Trackable add: " + name);
    }
    Tracker::Instance().StartTracker();
    // The map must be complete by now, since this goes through it to learn which files to load.
    AddTrackerData();
    TrackerCamera::Instance().Start();
    // Mapped pages begin in the lost state, before the first Update can raise a found edge.
    DisableAllTrackables();
}

void ImageTargetManager::AddTrackerData() {
    for (auto& [name, handler] : imageTrackablesMap) {
        const std::string& file = handler->trackerDataFileName;
        if (file.empty()) continue;
        const bool packaged = handler->storageType == TrackerStorage::Packaged;
        std::filesystem::path path;
        std::string why;
        if (!TrackerUtility::TrackerDataPath(packaged, file, path, why)) {
            Log::Error("ImageTargetManager: tracker data of \"" + name + "\" refused: " + why);
            continue;
        }
        if (packaged && Application::platform() == RuntimePlatform::Android) {
            // The package is not a folder there: copy the file out first.
            StartRoutine(CopyOutAndLoad(file));
            continue;
        }
        Tracker::Instance().AddTrackerData(path.string(), false);
        Tracker::Instance().LoadTrackerData();
    }
}

// file is taken by value because the routine outlives the call that started it. The shared result
// has three states: no value while the copy is running, an empty path when it failed, otherwise
// the path to load.
Routine ImageTargetManager::CopyOutAndLoad(std::string file) {
    auto result = std::make_shared<std::optional<std::string>>();
    TrackerUtility::ExtractAsset(file, [result](const std::string& path) { *result = path; }, this);
    Until extracted([result] { return result->has_value(); });  // named: see the note on Until
    co_await extracted;
    if ((*result)->empty()) co_return;  // the utility logged why
    Tracker::Instance().AddTrackerData(**result, false);
    Tracker::Instance().LoadTrackerData();
}

void ImageTargetManager::DisableAllTrackables() {
    for (auto& [name, handler] : imageTrackablesMap)
        if (handler) handler->OnTrackFail();
}

void ImageTargetManager::Update() {
    state = Tracker::Instance().UpdateState();
    // Without a state nothing changes: the current page stays found.
    if (!state) return;
    if (!hasCameraBackground_) return;  // nothing is drawn and no edge is raised without it
    if (cameraBackgroundBehaviour) cameraBackgroundBehaviour->UpdateFrame(*state);
    trackingResult = state->result;
    const TrackedTarget* target = trackingResult.target();
    hasTrackable = target != nullptr;
    if (target) trackable = *target;
    if (target && target->IsPresent()) {
        if (currentlyTargeted && target->name == currentlyTargeted->targetName) {
            FollowTrackedPage(target->pose, false);
            return;
        }
        if (!currentlyTargeted && target->name == stranger_) return;  // already reported while it stays
        Log::Info("trackable = " + target->name);
        // Going straight from page A to page B raises A's lost edge before B's found edge, so the
        // two are not found at once.
        if (currentlyTargeted) currentlyTargeted->OnTrackFail();
        auto it = imageTrackablesMap.find(target->name);
        if (it == imageTrackablesMap.end() || !it->second) {
            // The map should cover every loaded target; raise nothing for a stranger.
            Log::Error("ImageTargetManager: no target handler for \"" + target->name + "\"");
            // The old page was already told it is lost; the name is remembered so that the error
            // is logged once, not on every frame.
            currentlyTargeted.Reset();
            stranger_ = target->name;
            return;
        }
        stranger_.clear();
        currentlyTargeted = it->second;
        currentlyTargeted->OnTrackSuccess(target->id, target->name, target->pose);
        FollowTrackedPage(target->pose, true);
        return;
    }
    // No target, or one that is not present, loses the page; forgetting the stranger lets it be
    // reported again when it returns.
    if (currentlyTargeted) currentlyTargeted->OnTrackFail();
    currentlyTargeted.Reset();
    stranger_.clear();
}

void ImageTargetManager::FollowTrackedPage(const Mat4& pose, bool found) {
    // The handler keeps the pose of its found edge; what a phone's tracking moves every frame is the camera.
    // The camera that draws the picture moves by the opposite of the page's motion since the last frame, so
    // the page's content stays on the page in the picture. By the motion, not to an absolute place: whatever
    // else turned the camera (a script's gaze) keeps its turn, and a page that stands still moves nothing.
    const Mat4 pageFromCamera = glm::translate(Mat4(1.0f), math::PositionOf(pose)) * glm::mat4_cast(math::RotationOf(pose));
    // The found frame only sets the starting pose; motion counts from the next frame on.
    if (found) {
        lastPose_ = pageFromCamera;
        return;
    }
    if (pageFromCamera == lastPose_ || !cameraBackgroundBehaviour) return;
    Ref<Camera> camera = cameraBackgroundBehaviour->DrawingCamera();
    if (!camera) return;
    Transform* t = camera->transform();
    // The page's place in the world, camera * lastPose_, has to equal new camera * pageFromCamera,
    // which gives this product. If the page goes from (0, 0, 2) to (0.1, 0, 2) without turning,
    // the camera moves by -0.1 along its own x axis.
    const Mat4 cameraInWorld = glm::translate(Mat4(1.0f), t->position()) * glm::mat4_cast(t->rotation()) *
                               lastPose_ * glm::inverse(pageFromCamera);
    t->SetPositionAndRotation(math::PositionOf(cameraInWorld), math::RotationOf(cameraInWorld));
    lastPose_ = pageFromCamera;
}

void ImageTargetManager::OnApplicationPause(bool paused) {
    // Resuming runs the pause in reverse: camera first, then tracker.
    if (paused) {
        Tracker::Instance().StopTracker();
        TrackerCamera::Instance().Stop();
    } else {
        TrackerCamera::Instance().Start();
        Tracker::Instance().StartTracker();
    }
}

void ImageTargetManager::OnDestroy() {
    // Only the registered manager clears Instance; destroying a second one leaves the first in
    // place.
    if (Instance.get() == this) Instance.Reset();
    imageTrackablesMap.clear();
    Tracker::Instance().SetTrackingOption(TrackingOption::Normal);
    Tracker::Instance().StopTracker();
    Tracker::Instance().DestroyTracker();
    TrackerCamera::Instance().Stop();
}

void ImageTargetManager::SetNormalMode() { Tracker::Instance().SetTrackingOption(TrackingOption::Normal); }
void ImageTargetManager::SetExtendedMode() { Tracker::Instance().SetTrackingOption(TrackingOption::Extended); }
void ImageTargetManager::SetMultiMode() { Tracker::Instance().SetTrackingOption(TrackingOption::Multi); }

}  // namespace arbook
