#pragma once
// The window seam: what a platform window gives the host loop. A desktop window (SDL2) implements it;
// the null window (no display: headless runs, tests) has no surface and only the events pushed into it.
//   while (window.PollEvent(e)) ApplyWindowEvent(e);   // the host's event pump, once per frame
//   ... engine step (the render backend draws into the window's surface) ...
//   window.Present();
// Positions are pixels from the bottom-left, as Input takes them.
#include <deque>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/color32.h"

namespace arbook {

enum class WindowEventType { Quit, Resized, PointerDown, PointerMoved, PointerUp, TouchBegan, TouchMoved,
                             TouchEnded, KeyDown, KeyUp, FocusLost, FocusGained };

struct WindowEvent {
    WindowEventType type = WindowEventType::Quit;
    Vec2 position{0, 0};  // pointer and touch events
    int button = 0;       // pointer events: 0 primary, 1 secondary, 2 middle
    int fingerId = 0;     // touch events
    int width = 0;        // Resized: the new drawable size in pixels
    int height = 0;
    std::string key;      // key events: the key's name ("Escape", "Back", "a")
};

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;
    virtual const char* Name() const = 0;
    // Whether it shows anything (false: no display).
    virtual bool HasSurface() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The next pending event; false when none is left this frame.
    virtual bool PollEvent(WindowEvent& out) = 0;
    // Show what was drawn this frame (a swap; with vsync on it may wait for the display).
    virtual void Present() {}
    // Keep a copy of what each Present shows, read back from the window itself (a window without a surface
    // keeps nothing).
    virtual void KeepShownFrame(bool) {}
    // The last frame shown while keeping: rows from the bottom, as the screen's pixels; false when none.
    virtual bool ShownFrame(std::vector<Color32>& /*pixels*/, int& /*width*/, int& /*height*/) const { return false; }
};

// No display: events come only from Push (tests, a script).
class NullWindow : public PlatformWindow {
public:
    NullWindow(int width = 0, int height = 0) : width_(width), height_(height) {}
    const char* Name() const override { return "null"; }
    bool HasSurface() const override { return false; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool PollEvent(WindowEvent& out) override {
        if (events_.empty()) return false;
        out = events_.front();
        events_.pop_front();
        return true;
    }
    void Push(WindowEvent e) { events_.push_back(std::move(e)); }
    int presents() const { return presents_; }
    void Present() override { ++presents_; }

private:
    int width_, height_;
    std::deque<WindowEvent> events_;
    int presents_ = 0;
};

// What an event means to the engine: pointer and touch to Input, a resize to Screen. Quit and keys are the
// host's business (false: not applied here).
bool ApplyWindowEvent(const WindowEvent& event);

}  // namespace arbook
