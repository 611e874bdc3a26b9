#pragma once
// A pointable object that only runs an action when clicked, and shows the reticle while hovered.
#include <functional>

#include "interaction/gaze_interaction.h"
#include "platform/core/component.h"

namespace arbook {

class ReticleInteraction : public Behaviour, public IGazeInteraction {
public:
    std::function<void()> ClickAction;
    bool hideOnEndHovering = true;

    void SetClickAction(std::function<void()> action) { ClickAction = std::move(action); }
    void ClearClickAction() { ClickAction = nullptr; }

    bool IsTriggered() const override { return isTriggered_; }
    void SetIsTriggered(bool value) override { isTriggered_ = value; }
    void Hovering() override;
    void EndHovering() override;
    void Clicked() override;

    void Start() override;
    void OnDestroy() override { ClickAction = nullptr; }

private:
    bool isTriggered_ = false;
};

}  // namespace arbook
