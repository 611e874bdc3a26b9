// The OpenGL ES 3.0 context in the browser: WebGL 2 on the page's canvas (#canvas). The renderer draws into
// framebuffer objects as on the desktop; the canvas window copies the screen's onto the canvas.
#include "platform/render/gl/gl_context.h"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

namespace arbook::gl {

Context::~Context() {
    if (context_) emscripten_webgl_destroy_context(reinterpret_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

std::unique_ptr<Context> Context::Create(std::string& error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = false;
    attrs.depth = true;
    attrs.antialias = false;
    // Kept after presenting, so a screenshot of the page shows the last frame.
    attrs.preserveDrawingBuffer = true;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context("#canvas", &attrs);
    if (handle <= 0) {
        error = "the browser gives no WebGL 2 context (code " + std::to_string(static_cast<long>(handle)) + ")";
        return nullptr;
    }
    std::unique_ptr<Context> c(new Context);
    c->context_ = reinterpret_cast<void*>(handle);
    if (!c->MakeCurrent()) {
        error = "the WebGL 2 context cannot be made current";
        return nullptr;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    c->description_ = std::string(renderer ? renderer : "?") + ", " + (version ? version : "?");
    return c;
}

bool Context::MakeCurrent() {
    return emscripten_webgl_make_context_current(reinterpret_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_)) ==
           EMSCRIPTEN_RESULT_SUCCESS;
}

}  // namespace arbook::gl
