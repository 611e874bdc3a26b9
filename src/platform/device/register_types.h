#pragma once
// Registration of the device services: the frame steps that finish packaged-file reads (before the
// frame's routines) and move input and camera textures on (at the very end of the frame), and the
// script actions "touch", "pointer", "gyro" and "camera_devices". The permission service registers
// separately.
namespace arbook {

class Registry;

void RegisterDeviceTypes(Registry& registry);
// Device statics back to their start: screen (1920 x 1080, 400 dpi, system sleep), vertical sync 1,
// frame rate -1, the recording URL opener, the default folders, no input, the synthetic cameras
// (camera textures stopped), no pending file reads.
void ResetDeviceStatics();

}  // namespace arbook
