#pragma once
// The app-wide viewing mode, kept across scene loads; scenes read it when they are created, so a change
// takes effect at the next scene load.
//
//   full-screen: IsStereo false (mixedMode is then not looked at)
//   headset:     IsStereo true,  mixedMode false: AR and VR scenes drawn for the viewer headset
//   mixed:       IsStereo true,  mixedMode true:  AR full screen, VR in the headset, with a countdown
//                between the two while the child puts the phone in or takes it out
#include <string>

#include "vr/scene_handoff.h"

namespace arbook {

enum class ViewingMode { FullScreen, Headset, Mixed };

class XRHelper {
public:
    // The mode is kept with what passes between scenes. IsStereo is read-only here: written through
    // SetStereoMode.
    static inline constinit const bool& IsStereo = SceneHandoff::Current().isStereo;
    static inline constinit bool& mixedMode = SceneHandoff::Current().mixedMode;

    static void SetStereoMode(bool isStereo) { SceneHandoff::Current().isStereo = isStereo; }

    // The three choices the menus offer, as they set the two flags.
    static void SetViewingMode(ViewingMode mode);
    static ViewingMode CurrentViewingMode();
    // "fullscreen", "headset", "mixed"; false for any other name.
    static bool ParseViewingMode(const std::string& name, ViewingMode& out);
    static const char* ViewingModeName(ViewingMode mode);
};

}  // namespace arbook
