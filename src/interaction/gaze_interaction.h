#pragma once
// The contract of everything the gaze pointer can act on.
namespace arbook {

class IGazeInteraction {
public:
    virtual ~IGazeInteraction() = default;
    // True while the object's own action runs: it is hovered but never dwell-clicked.
    virtual bool IsTriggered() const = 0;
    virtual void SetIsTriggered(bool value) = 0;
    virtual void Hovering() = 0;
    virtual void EndHovering() = 0;
    virtual void Clicked() = 0;
};

}  // namespace arbook
