/*
 * Feeds the browser's input callbacks into a queue that the host loop drains through PollEvent.
 * Mouse, touch, key and resize handlers get the window as their user pointer and push
 * WindowEvents; orientation skips the queue and sets Input's gyroscope attitude directly.
 * FitCanvas sets the size in device pixels, and CanvasPoint scales positions by that same size, so
 * the two must agree.
 */
#include "platform/device/web/canvas_window.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/device/input.h"

namespace arbook {
namespace {

constexpr const char* kCanvas = "#canvas";

// The canvas's drawing buffer follows its size on the page in device pixels.
void FitCanvas(int& width, int& height) {
    // Adding 0.5 rounds to the nearest pixel: 333 CSS pixels at ratio 1.5 are 499.5, which gives
    // 500. A canvas with no size on the page still gets 1 x 1.
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    width = std::max(1, static_cast<int>(cssW * ratio + 0.5));
    height = std::max(1, static_cast<int>(cssH * ratio + 0.5));
    // Setting a canvas's size also clears it, so the picture is gone until the next Present.
    emscripten_set_canvas_element_size(kCanvas, width, height);
}

Vec2 CanvasPoint(const CanvasWindow& w, long x, long y) {
    // CSS pixels from the canvas's top-left to screen pixels from the bottom-left.
    double cssW = 1, cssH = 1;
    // On a canvas of 400 x 300 CSS pixels with an 800 x 600 buffer, (100, 50) becomes (200, 600 -
    // 100) = (200, 500). The lower limit of 1 prevents a division by zero when the canvas has no
    // size.
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const float sx = static_cast<float>(w.width() / std::max(1.0, cssW));
    const float sy = static_cast<float>(w.height() / std::max(1.0, cssH));
    return {static_cast<float>(x) * sx, static_cast<float>(w.height()) - static_cast<float>(y) * sy};
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* w = static_cast<CanvasWindow*>(user);
    WindowEvent ev;
    ev.type = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? WindowEventType::PointerDown
              : type == EMSCRIPTEN_EVENT_MOUSEUP ? WindowEventType::PointerUp
                                                 : WindowEventType::PointerMoved;
    ev.position = CanvasPoint(*w, e->targetX, e->targetY);
    // The browser numbers the middle button 1 and the right one 2; WindowEvent has them the other
    // way round.
    ev.button = e->button == 2 ? 1 : e->button == 1 ? 2 : 0;
    w->Push(ev);
    return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* w = static_cast<CanvasWindow*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that are merely still down. With two fingers on the canvas
        // and one moving, only the moving one yields an event.
        if (!t.isChanged) continue;
        WindowEvent ev;
        // A cancelled touch takes the last branch too, so a finger the browser takes away still
        // gets its TouchEnded.
        ev.type = type == EMSCRIPTEN_EVENT_TOUCHSTART ? WindowEventType::TouchBegan
                  : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? WindowEventType::TouchMoved
                                                        : WindowEventType::TouchEnded;
        ev.position = CanvasPoint(*w, t.targetX, t.targetY);
        ev.fingerId = static_cast<int>(t.identifier);
        w->Push(ev);
    }
    return EM_TRUE;  // no mouse events made up from the touches, no scrolling
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    WindowEvent ev;
    ev.type = type == EMSCRIPTEN_EVENT_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
    ev.key = e->key;
    if (ev.key == "BrowserBack") ev.key = "Back";
    static_cast<CanvasWindow*>(user)->Push(ev);
    // EM_FALSE leaves the key's default action to the browser, so its own shortcuts keep working.
    return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
    auto* w = static_cast<CanvasWindow*>(user);
    int width = 0, height = 0;
    FitCanvas(width, height);
    w->Resize(width, height);
    return EM_FALSE;
}

// The device's attitude from the browser's alpha, beta, gamma (degrees, Z-X'-Y'' intrinsic): the same frame as
// the gyroscope's (Z out of the screen, lying flat is identity, Gyroscope::Upright is beta 90); "ahead" is the
// browser's heading 180 (alpha 180: the phone's top edge to the south when it lies flat).
EM_BOOL OnOrientation(int, const EmscriptenDeviceOrientationEvent* e, void*) {
    const float a = glm::radians(static_cast<float>(e->alpha));
    const float b = glm::radians(static_cast<float>(e->beta));
    const float g = glm::radians(static_cast<float>(e->gamma));
    // The order matters: the rightmost turn, gamma about Y, applies first, then beta about X, then
    // alpha about Z. Alpha 0, beta 90, gamma 0 leaves just a quarter turn about X.
    const Quat q = glm::angleAxis(a, Vec3(0, 0, 1)) * glm::angleAxis(b, Vec3(1, 0, 0)) * glm::angleAxis(g, Vec3(0, 1, 0));
    Input::SetGyroAttitude(q);
    return EM_FALSE;
}

}  // namespace

CanvasWindow::CanvasWindow(std::function<void()> show) : show_(std::move(show)) {
    // Sized before the handlers are registered, so positions have a valid scale from the first
    // event. This first size is not announced by a Resized event; the host reads width() and
    // height().
    FitCanvas(width_, height_);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(kCanvas, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnResize);
    emscripten_set_deviceorientation_callback(this, EM_TRUE, OnOrientation);
}

CanvasWindow::~CanvasWindow() {
    // The handlers hold this object's address, so they must be gone before it is. The call removes
    // every handler registered through Emscripten's HTML5 interface, not just this window's.
    emscripten_html5_remove_all_event_listeners();
}

void CanvasWindow::Resize(int width, int height) {
    // The page can resize while the canvas keeps its size; no event is queued then.
    if (width == width_ && height == height_) return;
    // The new size counts at once, before the host polls the Resized event, so pointer positions
    // queued after it are already in the new pixels.
    width_ = width;
    height_ = height;
    WindowEvent ev;
    ev.type = WindowEventType::Resized;
    ev.width = width;
    ev.height = height;
    events_.push_back(ev);
}

bool CanvasWindow::PollEvent(WindowEvent& out) {
    if (events_.empty()) return false;
    out = std::move(events_.front());
    events_.pop_front();
    return true;
}

void CanvasWindow::Present() {
    // An empty callback is allowed: Present then does nothing.
    if (show_) show_();
}

}  // namespace arbook
