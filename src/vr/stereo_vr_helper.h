#pragma once
// One per VR scene: routes the scene's cameras to the viewing mode when the scene is created, hands the
// active camera to the VR back button, and leads out of the scene (BackToMono), through the headset
// countdown in mixed mode. Also holds the app-wide flag that a portal is taking the child into VR.
#include <functional>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/routines/routine.h"
#include "vr/scene_handoff.h"

namespace arbook {

class Text;

class StereoVRHelper : public Behaviour {
public:
    // Set by the VR portals while they take the child into a VR scene, cleared just before the load
    // (kept with what passes between scenes).
    static inline constinit bool& transitioning = SceneHandoff::Current().transitioning;
    // The helper of the loaded VR scene; the newest replaces an older one, and it is never cleared.
    static inline Ref<StereoVRHelper> Instance;

    // ---- designer-set ----
    Ref<GameObject> monoCamera;    // full-screen camera
    Ref<GameObject> stereoCamera;  // the two-eye rig
    Ref<GameObject> vrWarning;     // "take the phone out of the headset"
    Ref<Text> countDown1;
    Ref<Text> countDown2;
    float warningSeconds = 7;

    // Whichever of the two cameras is active (set on creation).
    Ref<GameObject> mainCamera;
    // The countdown's step.
    Seconds justASec{1.0f};

    // The way out of the scene; start it on one of the caller's own components (it ends with that one).
    // Outside mixed mode it runs `callback` at once, within the starting call. In mixed mode it lifts the
    // fade, shows the warning, counts warningSeconds down in whole seconds, fades out and then runs
    // `callback`; without a registered fade both fades are skipped and nothing is waited for.
    Routine BackToMono(std::function<void()> callback);

    void Awake() override;
    void Start() override;

    static void ResetStatics();
};

}  // namespace arbook
