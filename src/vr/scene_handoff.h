#pragma once
// What one scene leaves for the scenes after it: the one place for the values that cross a scene load.
// Each is written just before a load (or by the menus) and read when a later scene starts; all keep their
// last value for the rest of the run, so a scene entered again without a new value shows the previous
// choice. `SceneHandoff::Reset()` puts every one back as at the start of the app, in one call.
//
//   menus            -> every scene      the viewing mode (isStereo, mixedMode)
//   AR portals       -> the AR scene     a portal is taking the child into VR (transitioning)
//   VR portal        -> lab scenes       labVideo, labVRData
//   360 video page   -> 360 video scene  video360 and its yaw, correctiveRotation
//   coloring page    -> parachute scene  savedTexture (that scene destroys it when it ends)
//   main menu        -> main menu        menuShown: a later showing fades in
//
// The classes that own these values in the scene data's terms keep their names as references into this
// place (`XRHelper::IsStereo`, `InteractiveVR::labVideo`, `LabVRExperience::labVRData`,
// `Video360SceneManager::video`, `GyroController::correctiveRotation`, `RegionCapture::savedTexture`,
// `StereoVRHelper::transitioning`, `MainMenuManager::fadeInOnStart`).
#include "platform/core/object.h"

namespace arbook {

class LabVRData;
class Texture2D;
class VideoClip;

class SceneHandoff {
public:
    // The viewing mode: full screen (isStereo false), headset (isStereo, not mixedMode) or mixed (both).
    bool isStereo = false;
    bool mixedMode = false;
    // An AR-to-VR transition is under way: set when it starts, cleared just before the VR scene loads.
    bool transitioning = false;
    // The clip of the last clicked VR portal that had one, for the timeline-then-video lab scene.
    Ref<VideoClip> labVideo;
    // The experiment the lab portal chose, for the lab scene; may be empty.
    Ref<LabVRData> labVRData;
    // The clip a 360 video page chose, and the yaw in degrees that turns the video sphere to its front.
    Ref<VideoClip> video360;
    float correctiveRotation = 0;
    // The last single coloring-page capture (8-bit RGBA), for the parachute scene's canopies.
    Ref<Texture2D> savedTexture;
    // The main menu has been shown before in this run.
    bool menuShown = false;

    // The hand-off of this run.
    static constexpr SceneHandoff& Current() { return current_; }
    // Every value back to its start value.
    static void Reset() { current_ = SceneHandoff{}; }

private:
    static SceneHandoff current_;
};

// Constant-initialised: the references into it that other classes keep are bound before any code runs.
inline constinit SceneHandoff SceneHandoff::current_{};

}  // namespace arbook
