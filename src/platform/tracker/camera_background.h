#pragma once
// The camera background: draws the live camera image behind the AR scene. The tracking manager finds it in
// the scene by type and gives it every frame's tracking state.
//
// For now the image is kept in an RGBA buffer the component owns (the camera texture); once textures exist,
// UpdateFrame uploads the same pixels into the background texture, and TextureCreated reports that texture.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/tracker/tracker_types.h"

namespace arbook {

class CameraBackgroundBehaviour : public Behaviour {
public:
    // Take the state's camera image as the background (nothing while disabled or when the state has no image).
    // The buffer is made once per image size and refilled every frame.
    void UpdateFrame(const TrackingState& state);
    // True once the camera texture exists (the first camera image has been drawn).
    bool TextureCreated() const { return width_ > 0 && height_ > 0; }

    int width() const { return width_; }
    int height() const { return height_; }
    // The drawn image, 8-bit RGBA, rows top to bottom.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // The camera frame index of the drawn image (0 before any).
    std::uint64_t frameIndex() const { return frameIndex_; }

private:
    std::vector<std::uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t frameIndex_ = 0;
};

}  // namespace arbook
