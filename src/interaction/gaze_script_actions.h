#pragma once
namespace arbook {
// `arbook play` script action "gaze": point the gaze camera at an object or set its rotation.
void RegisterGazeScriptActions();
}
