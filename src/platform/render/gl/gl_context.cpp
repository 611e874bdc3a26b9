#include "platform/render/gl/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace arbook::gl {

namespace {

// Reading the EGL error also resets it, so this must run straight after the failed call, before
// the destructor of a half-built Context makes further EGL calls.
std::string EglError(const char* step) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", step, static_cast<unsigned>(eglGetError()));
    return buf;
}

// Contexts alive, and the display they share.
int gLive = 0;
EGLDisplay gDisplay = EGL_NO_DISPLAY;

// Matches whole names in the space-separated list: "EGL_KHR_image" is not found in
// "EGL_KHR_image_base". A null list, which EGL gives when it has no client extensions, counts as
// not found.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// The driver EGL loaded for the display stays loaded when the display ends: its threads stop with the display,
// but unloading its code would strand what it keeps for the process (LeakSanitizer then sees it leaked), and the
// next display starts faster on it. Each driver is opened once more and never closed.
void KeepDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libgallium")))
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    // Opened outside the walk: the walk holds the loader's lock.
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

EGLDisplay OpenDisplay() {
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(clientExts, "EGL_MESA_platform_surfaceless")) {
        // An extension function is looked up at run time because the EGL library need not export
        // it; a null answer falls through to the default display.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY) return d;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

std::unique_ptr<Context> Context::Create(std::string& error) {
    std::unique_ptr<Context> c(new Context);
    EGLDisplay display = OpenDisplay();
    if (display == EGL_NO_DISPLAY) {
        error = "no EGL display";
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = EglError("eglInitialize");
        return nullptr;
    }
    if (gDisplay == EGL_NO_DISPLAY) KeepDriverLoaded();
    c->display_ = display;
    gDisplay = display;
    ++gLive;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = EglError("eglBindAPI(OpenGL ES)");
        return nullptr;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        error = "no EGL config with a pbuffer and OpenGL ES 3 (EGL " + std::to_string(major) + "." +
                std::to_string(minor) + ")";
        return nullptr;
    }
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, pbufferAttribs);
    if (surface == EGL_NO_SURFACE) {
        error = EglError("eglCreatePbufferSurface");
        return nullptr;
    }
    c->surface_ = surface;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        error = EglError("eglCreateContext(OpenGL ES 3.0)");
        return nullptr;
    }
    c->context_ = context;
    if (!c->MakeCurrent()) {
        error = EglError("eglMakeCurrent");
        return nullptr;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!renderer || !version) {
        error = "the OpenGL ES context answers no renderer name";
        return nullptr;
    }
    c->description_ = std::string(renderer) + ", " + version;
    return c;
}

bool Context::MakeCurrent() {
    return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

Context::~Context() {
    if (!display_) return;
    // A context that is still current would only be marked for destruction, so it is released
    // first. This clears whatever context the thread has current; another Context must call
    // MakeCurrent before drawing.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    if (surface_) eglDestroySurface(display_, surface_);
    // The display stays open until EndDisplay: a test or benchmark making one context after another starts
    // each faster on the driver already loaded.
    --gLive;
}

bool Context::EndDisplay() {
    if (gLive > 0 || gDisplay == EGL_NO_DISPLAY) return false;
    eglTerminate(gDisplay);
    eglReleaseThread();  // this thread's EGL state (its last error, the bound API) goes too
    gDisplay = EGL_NO_DISPLAY;
    return true;
}

}  // namespace arbook::gl
