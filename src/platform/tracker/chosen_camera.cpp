/*
 * Passes the stored value to MakeCameraSource once the requested device name equals it; the
 * requested width and height are ignored.
 */
#include "platform/tracker/chosen_camera.h"

#include "platform/tracker/camera_sources.h"

namespace arbook {

ChosenCameraBackend::ChosenCameraBackend(std::string description, std::string calibration)
    : description_(std::move(description)), calibration_(std::move(calibration)) {}

std::unique_ptr<CameraSource> ChosenCameraBackend::Open(const std::string& device, int, int, std::string& error) {
    if (device != description_) {
        error = "no camera device \"" + device + "\"";
        return nullptr;
    }
    return MakeCameraSource(description_, calibration_, error);
}

bool ChosenCameraBackend::Check(const std::string& description, const std::string& calibration, std::string& error) {
    // The source is built and dropped; a /dev/ path passes without being opened, so a missing
    // device shows only at Open.
    return MakeCameraSource(description, calibration, error) != nullptr;
}

}  // namespace arbook
