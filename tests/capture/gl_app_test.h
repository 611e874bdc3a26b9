#pragma once
// An app test on the real OpenGL ES renderer: the backend is made by the fixture (skipped, with the reason,
// where EGL cannot start) and dropped after the test.
#include <gtest/gtest.h>

#include "platform/render/gl/gl_backend.h"
#include "platform/render/rendering.h"
#include "support/app_fixture.h"

namespace arbook::testing {

class GlAppTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        std::string error;
        auto backend = gl::GlRenderBackend::Create(error);
        if (!backend) GTEST_SKIP() << "no OpenGL ES through EGL here: " << error;
        Rendering::SetBackend(std::move(backend));
    }
    void TearDown() override {
        Rendering::SetBackend(nullptr);
        AppTest::TearDown();
    }
};

}  // namespace arbook::testing
