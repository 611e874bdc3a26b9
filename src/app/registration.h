#pragma once
// Start-up wiring: every folder's registration, and the reset of every folder's statics (tests only).
namespace arbook::app {

// Register all component classes, enums, asset loaders, script action kinds and services.
void RegisterAllTypes();
// Put every folder's statics back to their start values (test fixtures; the app never does).
void ResetAllStatics();

}  // namespace arbook::app
