#pragma once
// The lab scene's script: plays the video of the lab experiment that the AR page's lab portal chose (handed
// over through SceneHandoff), and when the video ends saves the step the portal staged and leads back to
// the AR scene. The VR back button leaves the same way without the save, also before the video has started.
#include <string>

#include "platform/core/component.h"
#include "platform/routines/routine.h"
#include "vr/lab_vr_data.h"
#include "vr/scene_handoff.h"

namespace arbook {

class VideoPlayer;

class LabVRExperience : public Behaviour {
public:
    // The experiment chosen by the lab portal; written just before the lab scene loads, kept for the rest
    // of the run, read when the scene's script is created. May be empty: the player keeps its own clip.
    static inline constinit Ref<LabVRData>& labVRData = SceneHandoff::Current().labVRData;

    // ---- designer-set ----
    Ref<VideoPlayer> videoPlayer;
    std::string arScene;
    float warningSeconds = 7;  // not used by the scene's flow

    bool backBtnTriggered = false;

    // The VR back button's action.
    void BackAction();

    void Awake() override;
    void Start() override;

private:
    Routine VideoInit();
    Routine PlayVideo();
    void Leave();

    RoutineHandle init_;
    bool fadedIn_ = false;
    bool playStarted_ = false;
    bool leaving_ = false;
};

}  // namespace arbook
