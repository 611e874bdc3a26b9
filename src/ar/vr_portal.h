#pragma once
// What the two kinds of VR portal share. A portal experience is a page experience whose items are doors
// into a VR scene: a click turns the page off, stages the portal's step, plays the vortex and fades to
// black, in mixed mode counts down while the child puts the phone into the headset, and loads the scene
// the clicked portal names. A portal experience without items goes into VR as soon as it is turned on.
#include <string>
#include <vector>

#include "ar/page_experience.h"
#include "interaction/interactive_item.h"
#include "platform/routines/routine.h"

namespace arbook {

class PortalItem;
class Text;

class PortalExperience : public PageExperience {
public:
    // ---- designer-set ----
    std::string vrScene;  // replaced by the clicked portal's scene
    float warningSeconds = 7;
    Ref<Text> countDownGUI1;  // optional, one per eye view
    Ref<Text> countDownGUI2;

    Seconds justASec{1.0f};

    // Into the VR scene named by vrScene.
    void TransitionToVR();

protected:
    // The portals collected on creation, live ones only.
    virtual std::vector<Ref<PortalItem>> Portals() const = 0;
    // Just before the page's anchor is let go (the lab portal wakes the particle manager there).
    virtual void BeforeDisconnect() {}

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override {}
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;
};

class PortalItem : public InteractiveItem {
public:
    // ---- designer-set ----
    std::string vrScene;  // where this portal leads

    void SetPageExperience(Ref<PageExperience> _pageExperience) { pageExperience = std::move(_pageExperience); }
    // The page left the camera: the portal hides.
    void TargetLost() override;

protected:
    void HoveringBehavior() override {}
    void EndHoveringBehavior() override {}
    void ClickedBehavior() override;
    // Step 5 of the click: what the portal hands to the next scene.
    virtual void HandOver() = 0;
};

}  // namespace arbook
