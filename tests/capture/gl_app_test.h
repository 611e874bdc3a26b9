#pragma once
// An app test on the real OpenGL ES renderer: the backend is made by the fixture (skipped, with the reason,
// where EGL cannot start) and dropped after the test.
#include <gtest/gtest.h>

#include "platform/render/rendering.h"
#include "support/app_fixture.h"
#include "support/gl_backend.h"

namespace arbook::testing {

class GlAppTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        std::string error;
        if (!InstallGlBackend(error)) GTEST_SKIP() << error;
    }
    void TearDown() override {
        Rendering::SetBackend(nullptr);
        AppTest::TearDown();
    }
};

}  // namespace arbook::testing
