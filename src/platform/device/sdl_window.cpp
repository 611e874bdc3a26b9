/*
 * Copies the rendering backend's finished screen into a desktop window in software and turns SDL's
 * event queue into WindowEvents. Open returns a window only once both the SDL window and its
 * renderer exist, so the other methods use those handles unchecked. PollEvent keeps width_ and
 * height_ at the renderer's output size, which the mouse conversion depends on. Present reuses one
 * streaming texture from frame to frame and, while keeping is on, stores the copy that ShownFrame
 * hands back.
 */
#include "platform/device/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/render/rendering.h"

namespace arbook {

namespace {

// The header holds the SDL handles as void* and so needs no SDL include; these casts give them
// their types back.
SDL_Window* W(void* p) { return static_cast<SDL_Window*>(p); }
SDL_Renderer* R(void* p) { return static_cast<SDL_Renderer*>(p); }
SDL_Texture* T(void* p) { return static_cast<SDL_Texture*>(p); }

}  // namespace

// Starts SDL's video part just long enough to see which driver it picked. SDL_Quit shuts down the
// whole library, so this belongs before Open, not while a window is open.
bool SdlWindow::DisplayAvailable() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_Quit();  // nothing else here uses SDL; this also lets go of its D-Bus connection
    return !driver.empty() && driver != "offscreen" && driver != "dummy";
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, int width, int height, std::string& error) {
    // The window is filled by copying pixels in software: SDL must not make a GLX context of its own
    // current, or the driver refuses the rendering backend's EGL context on this thread.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display for a window: ") + SDL_GetError();
        return nullptr;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // Initialisation also succeeds with a driver that shows nothing, so the driver's name has to
    // decide. It was copied into a string, which keeps it valid for the message after SDL_Quit.
    if (driver.empty() || driver == "offscreen" || driver == "dummy") {
        SDL_Quit();
        error = "no display for a window (SDL video driver \"" + driver + "\")";
        return nullptr;
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow);
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        // The error text is fetched before the return, because w's destructor then shuts SDL down.
        // That destructor accepts handles that are still null.
        error = std::string("SDL cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // The software renderer: a GL one would make its own context current and stand in the way of ours.
    w->renderer_ = SDL_CreateRenderer(W(w->window_), -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) {
        error = std::string("SDL cannot draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GetRendererOutputSize(R(w->renderer_), &w->width_, &w->height_);
    return w;
}

SdlWindow::~SdlWindow() {
    // Inside out: the texture belongs to the renderer and the renderer draws into the window.
    // Destroying the renderer first would free the texture as well and leave texture_ dangling.
    if (texture_) SDL_DestroyTexture(T(texture_));
    if (renderer_) SDL_DestroyRenderer(R(renderer_));
    if (window_) SDL_DestroyWindow(W(window_));
    SDL_Quit();
}

bool SdlWindow::PollEvent(WindowEvent& out) {
    SDL_Event e;
    // Events without a meaning here are skipped inside the loop, so false means the queue is
    // empty, not that an event was ignored.
    while (SDL_PollEvent(&e)) {
        out = WindowEvent{};
        switch (e.type) {
            case SDL_QUIT:
                out.type = WindowEventType::Quit;
                return true;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // Asked of the renderer because the event carries window points: at a display
                    // scale of 2, a window of 800 x 600 points can have 1600 x 1200 pixels.
                    SDL_GetRendererOutputSize(R(renderer_), &width_, &height_);
                    out.type = WindowEventType::Resized;
                    out.width = width_;
                    out.height = height_;
                    return true;
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    out.type = e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ? WindowEventType::FocusLost
                                                                             : WindowEventType::FocusGained;
                    return true;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION: {
                // With a window of 800 x 600 points and 1600 x 1200 pixels, the mouse at (100, 50)
                // becomes x = 100 * 1600 / 800 = 200 and y = (600 - 50) * 1200 / 600 = 1100.
                int x = 0, y = 0, ww = 1, wh = 1;
                SDL_GetMouseState(&x, &y);
                SDL_GetWindowSize(W(window_), &ww, &wh);
                // Window points, top-left origin, to drawable pixels from the bottom-left.
                out.position = {static_cast<float>(x) * width_ / ww, static_cast<float>(wh - y) * height_ / wh};
                out.type = e.type == SDL_MOUSEMOTION        ? WindowEventType::PointerMoved
                           : e.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::PointerDown
                                                           : WindowEventType::PointerUp;
                // SDL_Event is a union and a motion event does not fill its button part, so button
                // keeps its 0.
                if (e.type != SDL_MOUSEMOTION)
                    out.button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
                return true;
            }
            case SDL_KEYDOWN:
                // Ctrl+Q closes the window, as its close button does.
                if (e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL)) {
                    out.type = WindowEventType::Quit;
                    return true;
                }
                [[fallthrough]];
            case SDL_KEYUP:
                out.type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
                out.key = e.key.keysym.sym == SDLK_AC_BACK ? "Back" : SDL_GetKeyName(e.key.keysym.sym);
                return true;
            default:
                break;
        }
    }
    return false;
}

void SdlWindow::Present() {
    int w = 0, h = 0;
    Rendering::ScreenSize(w, h);
    std::vector<Color32> pixels;
    // The size check keeps SDL_UpdateTexture from reading past the end of pixels if the backend
    // returns fewer than asked for.
    if (w > 0 && h > 0 && Rendering::Backend().ReadPixels(nullptr, {0, 0, w, h}, pixels) &&
        pixels.size() == static_cast<std::size_t>(w) * h) {
        // A texture's size is fixed at creation, so a new screen size needs a new one. If creation
        // fails, texture_ stays null and the next Present tries again.
        if (!texture_ || textureW_ != w || textureH_ != h) {
            if (texture_) SDL_DestroyTexture(T(texture_));
            texture_ = SDL_CreateTexture(R(renderer_), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            textureW_ = w;
            textureH_ = h;
        }
        if (texture_) {
            SDL_UpdateTexture(T(texture_), nullptr, pixels.data(), w * 4);
            SDL_RenderClear(R(renderer_));
            // The pixels' rows go up from the bottom; the window's go down.
            SDL_RenderCopyEx(R(renderer_), T(texture_), nullptr, nullptr, 0, nullptr, SDL_FLIP_VERTICAL);
        }
    } else {
        SDL_SetRenderDrawColor(R(renderer_), 0, 0, 0, 255);
        SDL_RenderClear(R(renderer_));
    }
    // Read back before SDL_RenderPresent, since the back buffer's contents are not defined after
    // it. A failed read leaves the previous copy in place.
    if (keepShown_) {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(R(renderer_), &ow, &oh);
        std::vector<Color32> rows(static_cast<std::size_t>(ow) * oh);
        if (ow > 0 && oh > 0 &&
            SDL_RenderReadPixels(R(renderer_), nullptr, SDL_PIXELFORMAT_ABGR8888, rows.data(), ow * 4) == 0) {
            // The window's rows go down from the top; the screen's go up from the bottom.
            shown_.resize(rows.size());
            // With oh = 3, window row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
            for (int y = 0; y < oh; ++y)
                std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(y) * ow, ow,
                            shown_.begin() + static_cast<std::ptrdiff_t>(oh - 1 - y) * ow);
            shownW_ = ow;
            shownH_ = oh;
        }
    }
    SDL_RenderPresent(R(renderer_));
    ++presents_;
}

bool SdlWindow::ShownFrame(std::vector<Color32>& pixels, int& width, int& height) const {
    if (shown_.empty()) return false;
    pixels = shown_;
    width = shownW_;
    height = shownH_;
    return true;
}

}  // namespace arbook
