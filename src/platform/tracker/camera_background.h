#pragma once
// The camera background: draws the live camera image behind the AR scene. The tracking manager finds it in
// the scene by type and gives it every frame's tracking state.
//
// The image is the camera frame's own pixel buffer, shown through an external texture (no copy): a frame
// with the picture already shown changes nothing, so the rendering backend uploads only new pictures.
// Every camera that draws with an enabled background draws it first, behind everything.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_cache.h"
#include "platform/core/enabled_list.h"
#include "platform/render/external_texture.h"
#include "platform/tracker/tracker_types.h"

namespace arbook {

class Camera;

// Put the camera background into the render step (RegisterTrackerTypes does). A background is drawn by the
// camera on its own object, or by the main camera when its object has none, behind everything.
void InstallCameraBackgroundDrawSource();

class CameraBackgroundBehaviour : public Behaviour {
public:
    CameraBackgroundBehaviour();
    // Take the state's camera image as the background (nothing while disabled or when the state has no image).
    // A picture whose lens is known sets the field of view of the camera drawing it (its own, or the main one)
    // to what the lens shows on that camera's view.
    void UpdateFrame(const TrackingState& state);
    // True once the camera texture exists (the first camera image has been drawn).
    bool TextureCreated() const { return texture_->pixels() != nullptr; }

    int width() const { return texture_->width(); }
    int height() const { return texture_->height(); }
    // The drawn image, 8-bit RGBA, rows top to bottom (the frame's own bytes; empty before any image).
    const std::vector<std::uint8_t>& pixels() const;
    // The camera frame index of the drawn image (0 before any).
    std::uint64_t frameIndex() const { return frameIndex_; }
    // The texture the backend draws.
    const Ref<ExternalTexture>& texture() const { return texture_; }

    // Whether its own object has a camera (which then is the one that draws it).
    bool HasOwnCamera() const;
    // The camera that draws it: its own, or the main one (empty when there is neither).
    Ref<Camera> DrawingCamera() const;

    void OnEnable() override;
    void OnDisable() override;
    ~CameraBackgroundBehaviour() override;

    // Enabled backgrounds, in the order they became so (the background draw source reads them).
    static const std::vector<CameraBackgroundBehaviour*>& Enabled();

private:
    void FollowTheLens(const TrackerFrame& image);

    Ref<ExternalTexture> texture_;
    std::uint64_t frameIndex_ = 0;
    EnabledList<CameraBackgroundBehaviour>::Entry listed_;
    mutable HasComponentCache<Camera> ownCamera_;
};

}  // namespace arbook
