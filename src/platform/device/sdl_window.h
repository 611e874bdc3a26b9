#pragma once
// A desktop window through SDL2, for runs on a display. The frame is drawn off-screen (the rendering
// backend's screen target) and Present copies the screen's pixels into the window, scaled to fit.
// Events: closing the window is Quit, the mouse is pointer 0, keys by SDL's names, a resize is Resized
// (the screen follows the window's drawable size).
#include <memory>
#include <string>
#include <vector>

#include "platform/device/platform_window.h"
#include "platform/render/color32.h"

namespace arbook {

class SdlWindow : public PlatformWindow {
public:
    // Whether SDL finds a real display (not its offscreen or dummy stand-ins).
    static bool DisplayAvailable();
    // A window of that size, or null with the reason (no display, SDL failure).
    static std::unique_ptr<SdlWindow> Open(const std::string& title, int width, int height, std::string& error);
    ~SdlWindow() override;

    const char* Name() const override { return "sdl2"; }
    bool HasSurface() const override { return true; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool PollEvent(WindowEvent& out) override;
    void Present() override;
    int presents() const { return presents_; }
    void KeepShownFrame(bool on) override { keepShown_ = on; }
    bool ShownFrame(std::vector<Color32>& pixels, int& width, int& height) const override;

private:
    SdlWindow() = default;
    void* window_ = nullptr;
    void* renderer_ = nullptr;
    void* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    int width_ = 0, height_ = 0;
    int presents_ = 0;
    bool keepShown_ = false;
    std::vector<Color32> shown_;
    int shownW_ = 0, shownH_ = 0;
};

}  // namespace arbook
