#pragma once
// The VR back button: hangs at a fixed distance in front of where the child is heading, lags behind head
// turns, never pitches or rolls with the head, and fires its armed action on a dwell click.
#include <functional>

#include "platform/core/component.h"

namespace arbook {

class ReticleInteraction;
class Transform;

class VrBackButton : public Behaviour {
public:
    // The scene's back button; a second one destroys its own object on creation.
    static inline Ref<VrBackButton> instance;

    // ---- set on creation ----
    Ref<Transform> backButton;                   // the first child: the visible, pointable button
    Ref<ReticleInteraction> reticleInteraction;  // the one on backButton
    // ---- set by the scene's StereoVRHelper ----
    Ref<Transform> cameraTransform;
    bool isShowing = false;

    // ---- designer-set ----
    float centerOffset = 0;    // pitch of the button's direction, degrees (positive looks down)
    float distFromCam = 1;     // distance from the pivot
    float smoothing = 1;       // per second: how fast the pivot turns toward the camera's heading
    bool followPosition = false;

    // Shows and arms the button; while shown, a second call logs and changes nothing.
    void ShowVRBackButton(std::function<void()> ClickAction);
    void HideVRBackButton();

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    static void ResetStatics() { instance.Reset(); }
};

}  // namespace arbook
