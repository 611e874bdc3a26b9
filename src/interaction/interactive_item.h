#pragma once
// The base of every page item: a pointable object whose click belongs to a page experience, so that
// starting one experience resets the others of the same page.
#include "interaction/gaze_interaction.h"
#include "platform/core/component.h"

namespace arbook {

class PageExperience;

class InteractiveItem : public Behaviour, public IGazeInteraction {
public:
    // The page experience that owns this item; each subclass sets it on creation.
    Ref<PageExperience> pageExperience;
    bool isHovering = false;

    bool IsTriggered() const final { return isTriggered_; }
    void SetIsTriggered(bool value) final { isTriggered_ = value; }
    void Hovering() final;
    void EndHovering() final;
    // Resets every other experience of the page, then runs the item's own click.
    void Clicked() final;

    // On creation: subclasses find and set `pageExperience` (OnCreate), then their own set-up.
    void Awake() override { OnCreate(); }

    // What a click does to the item's page experience (resetting the page's other experiences). The
    // page layer above sets it at registration: this folder does not know page experiences.
    using OwnerClick = void (*)(InteractiveItem& item);
    static void SetOwnerClick(OwnerClick fn) { ownerClick_ = fn; }

    virtual void TargetFound() {}
    // Page experiences call it on their items on the page's lost edge.
    virtual void TargetLost() {}

protected:
    virtual void OnCreate() = 0;
    virtual void HoveringBehavior() = 0;
    virtual void EndHoveringBehavior() = 0;
    virtual void ClickedBehavior() = 0;

private:
    static inline OwnerClick ownerClick_ = nullptr;
    bool isTriggered_ = false;
};

}  // namespace arbook
