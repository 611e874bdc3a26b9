#pragma once
// A coloring page: the child colors the printed drawing in; a dwell on it captures the colored area
// (RegionCapture) onto the page's model, which scales in (a rocket launches), and the page's step is
// recorded. The experience turns the item on and off with the page.
#include "ar/page_experience.h"
#include "capture/region_capture.h"
#include "interaction/interactive_item.h"
#include "platform/core/event_list.h"
#include "platform/routines/routine.h"
#include "platform/tweens/tween.h"

namespace arbook {

class ColoringExperience;

class InteractiveColoringPage : public InteractiveItem {
public:
    // ---- designer-set ----
    Ref<Camera> renderCamera;
    Ref<GameObject> targetObject;
    Ref<RegionCapture> regionCapture;
    EventList experience;  // run two frames after the model has scaled in

    // ---- state ----
    Ref<ColoringExperience> pageManager;
    bool finished = false;
    Ref<GameObject> outline;  // the item's first child: the highlight while the page can be clicked

    void SetFinished() { finished = true; }
    void TurnOffTarget();
    void TargetLost() override;

protected:
    void OnCreate() override;
    void HoveringBehavior() override;
    void EndHoveringBehavior() override;
    void ClickedBehavior() override;

private:
    friend class ColoringExperience;
    bool live_ = false;  // the live rendering is on: a capture pauses it and starts it again
    Routine CaptureRoutine();
    Routine DelayedExperience();
};

class ColoringExperience : public PageExperience {
public:
    Ref<InteractiveColoringPage> coloringPage;
    // Live coloring: while the page is on, the region renders every frame, so a shown model wears the
    // child's strokes as they are drawn (a click still saves one capture).
    bool liveColoring = false;

    // Live rendering on or off (nothing unless liveColoring).
    void SetLiveRendering(bool on);

    void Start() override;

protected:
    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;
};

}  // namespace arbook
