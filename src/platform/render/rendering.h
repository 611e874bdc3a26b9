#pragma once
// The rendering backend in use (the recording backend unless another is set) and the frame's render step.
#include <memory>

#include "platform/render/draw_source.h"
#include "platform/render/render_backend.h"
#include "platform/render/recording_render_backend.h"

namespace arbook {

class Camera;

class Rendering {
public:
    static RenderBackend& Backend();
    // Null restores the recording backend.
    static void SetBackend(std::unique_ptr<RenderBackend> backend);
    // The recording backend when it is the one in use, else null.
    static RecordingRenderBackend* Test();
    // The screen's size in pixels (from the device's Screen).
    static void ScreenSize(int& width, int& height);

    // Draw one camera through the backend (notifications included). Used by the render step and Render().
    static void DrawCamera(Camera& camera);
    // overlay: this camera also draws the screen-space overlay canvases.
    static void DrawCamera(Camera& camera, bool overlay);
    // The screen when no camera draws on it: cleared to the default background, the screen overlays on it.
    static void DrawScreenWithoutCamera();
    // Draw every enabled camera, by depth, between the backend's BeginFrame and EndFrame (the frame's render
    // step). A camera's Render() outside the step draws it alone, without a frame around it.
    static void RenderFrame();
    // Put the render step into the engine's frame (RegisterRenderTypes does).
    static void InstallRenderStep();

    // Folders above the render folder add their draw items through a source (draw_source.h). A source is
    // added once; removing one that was never added is harmless.
    static void AddDrawSource(DrawSource* source);
    static void RemoveDrawSource(DrawSource* source);
};

}  // namespace arbook
