#pragma once
// Scene-data names of the capture folder: coloring page capture, the photo booth and video export.
namespace arbook {
class Registry;
void RegisterCaptureTypes(Registry& registry);
// Static state back to its start (the shared capture, the exporter instance).
void ResetCaptureStatics();
}  // namespace arbook
