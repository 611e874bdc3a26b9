#include "platform/tracker/chosen_camera.h"

#include "platform/tracker/camera_sources.h"

namespace arbook {

ChosenCameraBackend::ChosenCameraBackend(std::string spec, std::string calibration)
    : spec_(std::move(spec)), calibration_(std::move(calibration)) {}

std::unique_ptr<CameraSource> ChosenCameraBackend::Open(const std::string& device, int, int, std::string& error) {
    if (device != spec_) {
        error = "no camera device \"" + device + "\"";
        return nullptr;
    }
    return MakeCameraSource(spec_, calibration_, error);
}

bool ChosenCameraBackend::Check(const std::string& spec, const std::string& calibration, std::string& error) {
    return MakeCameraSource(spec, calibration, error) != nullptr;
}

}  // namespace arbook
