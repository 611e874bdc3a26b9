#pragma once
// The real OpenGL ES renderer for a test: made and installed as the rendering backend, or null with the
// reason where EGL cannot start (the caller skips the test with it).
#include <string>

#include "platform/render/gl/gl_backend.h"
#include "platform/render/rendering.h"

namespace arbook::testing {

inline gl::GlRenderBackend* InstallGlBackend(std::string& error) {
    auto backend = gl::GlRenderBackend::Create(error);
    if (!backend) {
        error = "no OpenGL ES through EGL here: " + error;
        return nullptr;
    }
    gl::GlRenderBackend* gl = backend.get();
    Rendering::SetBackend(std::move(backend));
    return gl;
}

}  // namespace arbook::testing
