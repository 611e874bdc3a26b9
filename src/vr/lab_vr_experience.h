#pragma once
// The lab scene's script (declared here, beside the lab data, because the lab portal hands the chosen
// experiment over through its static; implemented with the VR worlds): plays the video of the lab experiment that the AR page's lab portal chose, and
// when the video ends saves the step the portal staged and leads back to the AR scene. The VR back button
// leaves the same way without the save, also before the video has started.
#include <string>

#include "platform/core/component.h"
#include "platform/routines/routine.h"
#include "vr/lab_vr_data.h"

namespace arbook {

class VideoPlayer;

class LabVRExperience : public Behaviour {
public:
    // The experiment chosen by the lab portal; written just before the lab scene loads, kept for the rest
    // of the run, read when the scene's script is created. May be empty: the player keeps its own clip.
    static inline Ref<LabVRData> labVRData;

    // ---- designer-set ----
    Ref<VideoPlayer> videoPlayer;
    std::string arScene;
    float warningSeconds = 7;  // not used by the scene's flow

    bool backBtnTriggered = false;

    // The VR back button's action.
    void BackAction();

    void Awake() override;
    void Start() override;

    static void ResetStatics() { labVRData.Reset(); }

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
