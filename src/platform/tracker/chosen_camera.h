#pragma once
// The phone's one camera when a `--camera` value names it (camera_sources.h): the camera devices are that
// camera alone, a back-facing device named by the value. The tracker, the camera background and camera
// textures all open it by that name and so share one feed: in a frame they all see the same picture.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/camera_frame.h"

namespace arbook {

class ChosenCameraBackend : public CameraBackend {
public:
    // `calibration`: the camera.json of a real camera (empty: none).
    ChosenCameraBackend(std::string description, std::string calibration);
    std::vector<CameraDeviceInfo> Devices() override { return {{description_, false}}; }
    // A new source of the camera each time (the feed that shares it is opened once per set of readers).
    std::unique_ptr<CameraSource> Open(const std::string& device, int requestedWidth, int requestedHeight,
                                       std::string& error) override;
    // Whether the value names a usable camera (a synthetic camera's script is loaded to know): false with the reason.
    static bool Check(const std::string& description, const std::string& calibration, std::string& error);

private:
    std::string description_;
    std::string calibration_;
};

}  // namespace arbook
