#pragma once
// The browser's window: the page's canvas (#canvas). Touches and the mouse on it become touch and pointer
// events, the canvas's size on the page the screen's (in device pixels), the device's orientation the
// gyroscope's attitude. Present shows the frame (the `show` callback copies the renderer's screen onto the
// canvas); the browser puts it on the display when the animation frame that ran it returns.
#include <deque>
#include <functional>

#include "platform/device/platform_window.h"

namespace arbook {

class CanvasWindow : public PlatformWindow {
public:
    explicit CanvasWindow(std::function<void()> show);
    ~CanvasWindow() override;
    const char* Name() const override { return "canvas"; }
    bool HasSurface() const override { return true; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool PollEvent(WindowEvent& out) override;
    void Present() override;

    // Called by the page's event handlers.
    void Push(WindowEvent e) { events_.push_back(std::move(e)); }
    void Resize(int width, int height);

private:
    std::function<void()> show_;
    std::deque<WindowEvent> events_;
    int width_ = 0, height_ = 0;
};

}  // namespace arbook
