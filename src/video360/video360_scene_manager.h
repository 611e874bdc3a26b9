#pragma once
// The 360 video scene: plays the clip an AR page chose on the sphere around the child, then saves the
// step the page staged and leads back to the AR scene. Leaving with the VR back button takes the same way
// out without the save. The scene never keeps the child: no clip, a clip the decoder refuses, or the back
// button while the clip is still being prepared, all lead back at once (and save nothing).
#include <string>

#include "platform/core/component.h"
#include "platform/routines/routine.h"
#include "platform/video/video_clip.h"
#include "vr/scene_handoff.h"

namespace arbook {

class VideoPlayer;

class Video360SceneManager : public Behaviour {
public:
    // The clip to play, handed over by the AR page before it loads this scene; kept across scene loads
    // with what passes between scenes.
    static inline constinit Ref<VideoClip>& video = SceneHandoff::Current().video360;

    // ---- designer-set ----
    Ref<VideoPlayer> player;  // draws on the sphere (through the renderer on its object, if any)
    std::string mainScene;    // the scene to return to

    bool backBtnTriggered = false;  // the child left before the end

    // The VR back button's action: audio stops, the player stops, and the way out follows.
    void BackAction();

    void Start() override;
    void Update() override;

private:
    Routine PlayVideo();
    bool showsVideo_ = false;  // the sphere shows the clip's pictures
};

}  // namespace arbook
