#pragma once
// The timeline-then-video lab scene: an optional timeline, then the clip the AR page's VR portal handed
// over. The step counts as done when the video starts; the scene is left only with the VR back button.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/routines/routine.h"

namespace arbook {

class Camera;
class TimelinePlayer;
class VideoPlayer;

class UpdateVideo : public Behaviour {
public:
    // ---- designer-set ----
    Ref<VideoPlayer> video;
    Ref<TimelinePlayer> director;  // optional
    std::string arScene;
    std::vector<Ref<Camera>> cameras;  // not used
    float warningSeconds = 7;          // not used by the scene's flow

    Ref<Camera> mainCamera;  // the engine's main camera, taken before the first frame
    bool backBtnTriggered = false;

    // Starts PlayVideo_Coroutine on the routine scheduler.
    void PlayVideo(Ref<VideoPlayer> videoPlayer);
    // The VR back button's action.
    void BackAction();

    void Start() override;

private:
    Routine PlayExperience(Ref<VideoPlayer> videoPlayer);
    Routine PlayDirector(Ref<VideoPlayer> videoPlayer);
    Routine PlayVideo_Coroutine(Ref<VideoPlayer> videoPlayer);
};

}  // namespace arbook
