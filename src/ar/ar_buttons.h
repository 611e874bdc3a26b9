#pragma once
// The gaze buttons over a page: the AR back button (leaves the AR scene) and the two choice buttons.
#include <string>

#include "interaction/gaze_interaction.h"
#include "platform/core/component.h"

namespace arbook {

class ARBackButtonAnchor;
class ARChoiceButtonAnchor;
class ExperienceControl;

// Shared pointer behaviour: show the reticle on hover; on the end of a hover keep it only while the
// attached page's experiences run with the reticle.
class OverlayButton : public Behaviour, public IGazeInteraction {
public:
    bool IsTriggered() const override { return isTriggered_; }
    void SetIsTriggered(bool value) override { isTriggered_ = value; }
    void Hovering() override;
    void EndHovering() override;

protected:
    virtual Ref<ExperienceControl> AttachedExperience() const = 0;

private:
    bool isTriggered_ = false;
};

class ARBackButton : public OverlayButton {
public:
    std::string sceneName;
    Ref<ARBackButtonAnchor> arBackButtonAnchor;

    void Awake() override;
    // Sleep timeout back to the system's, the current page forgotten, a fade-out, then the scene load.
    void Clicked() override;

protected:
    Ref<ExperienceControl> AttachedExperience() const override;
};

class ARChoiceButton : public OverlayButton {
public:
    bool playOrSkip = true;  // true: play the intro; false: skip it
    Ref<ARChoiceButtonAnchor> arChoiceButtonAnchor;

    void Awake() override;
    void Clicked() override;

protected:
    Ref<ExperienceControl> AttachedExperience() const override;
};

}  // namespace arbook
