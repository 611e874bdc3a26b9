#pragma once
// The VR video room: screens (VRVideo) that the child starts by gazing at them, one at a time, over a
// looping background sound, until the child leaves with the VR back button.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/routines/routine.h"

namespace arbook {

class AudioSource;
class ReticleInteraction;
class VideoPlayer;
class VRVideo;

class VRVideoControl : public Behaviour {
public:
    // ---- designer-set ----
    std::string arScene;          // the scene to return to
    Ref<AudioSource> audioSource;  // optional background sound
    float loopDelay = 0;           // pause before each pass of the background sound

    Ref<GameObject> mainCamera;          // the scene's active camera, taken before the first frame
    std::vector<Ref<VRVideo>> videoArray;  // every screen below this object, inactive ones too

    // Leaves the room: audio stops, the back button hides, the way back to the AR scene.
    void OnComplete();
    // Stops whichever screens are playing (one log line per screen).
    void TurnOffCurrentVideo();
    // The VR back button's action.
    void BackAction();

    void Awake() override;
    void Start() override;

private:
    Routine BackgroundLoop();
};

class VRVideo : public Behaviour {
public:
    Ref<ReticleInteraction> reticleInteraction;  // the one on this object, taken on creation
    Ref<VideoPlayer> video;                      // designer-set: the screen's player
    Ref<VRVideoControl> master;                  // the room
    bool videoPlaying = false;

    void TurnOffVideo();
    void SetVideoControl(Ref<VRVideoControl> _videoControl) { master = std::move(_videoControl); }

    void Awake() override;

private:
    void ClickAction();
    Routine PlayVideo();
};

}  // namespace arbook
