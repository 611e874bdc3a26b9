#include "platform/tracker/camera_background.h"

#include <algorithm>

namespace arbook {

void CameraBackgroundBehaviour::UpdateFrame(const TrackingState& state) {
    if (!isActiveAndEnabled()) return;
    const TrackerFrame& image = state.image;
    if (image.empty()) return;
    const std::size_t bytes = static_cast<std::size_t>(image.width) * image.height * 4;
    if (image.rgba->size() < bytes) return;  // a frame shorter than its size says is not drawn
    if (image.width != width_ || image.height != height_) {
        pixels_.assign(bytes, 0);
        width_ = image.width;
        height_ = image.height;
    }
    std::copy_n(image.rgba->begin(), bytes, pixels_.begin());
    frameIndex_ = image.index;
}

}  // namespace arbook
