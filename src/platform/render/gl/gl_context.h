#pragma once
// An OpenGL ES 3.0 context through EGL, headless: Mesa's surfaceless platform where there is one (no display,
// no environment variable; llvmpipe without a GPU), else the default display. A config with a pbuffer
// is chosen and a 1x1 pbuffer made current; everything is drawn into framebuffer objects.
// Creation checks every step and says which failed: a failed context is an error, never black frames.
#include <memory>
#include <string>

namespace arbook::gl {

class Context {
public:
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // A current context, or null with the reason in `error`.
    static std::unique_ptr<Context> Create(std::string& error);
    // The context made current on this thread again (after someone else used EGL).
    bool MakeCurrent();
    // End the display once no context is alive: the driver lets go of what it holds (llvmpipe's threads
    // among it), and the next context starts it afresh, reading its settings (such as LP_NUM_THREADS) again.
    // The teardown of a run's renderer calls it. False while a context lives or when no display is open.
    static bool EndDisplay();
    // "renderer, version" as the driver names them.
    const std::string& description() const { return description_; }

private:
    Context() = default;
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    std::string description_;
};

}  // namespace arbook::gl
