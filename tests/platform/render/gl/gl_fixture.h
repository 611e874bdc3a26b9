#pragma once
// A render test on the OpenGL ES backend: the context is made by the fixture (skipped, with the reason,
// where EGL cannot start) and the screen is small so pictures stay tiny.
#include <filesystem>

#include "../render_fixture.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "support/gl_backend.h"
#include "support/golden_image.h"

namespace arbook::testing {

class GlTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        std::string error;
        gl_ = InstallGlBackend(error);
        if (!gl_) GTEST_SKIP() << error;
        Screen::SetSize(64, 48);
    }
    void TearDown() override {
        RenderTest::TearDown();
        Rendering::SetBackend(nullptr);
    }

    static std::filesystem::path GoldenDir() { return std::filesystem::path(__FILE__).parent_path() / "golden"; }

    // A camera at the origin looking along +Z.
    static Ref<Camera> MakeCamera(const std::string& name, Color background = {0, 0, 0, 1}) {
        auto go = GameObject::Create(name);
        auto cam = go->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = background;
        return cam;
    }
    // A quad facing the camera at `pos`, drawn with a new material of `shader` and `color`.
    static Ref<GameObject> Quad(const std::string& name, Vec3 pos, const std::string& shader, Color color,
                                float size = 1) {
        auto go = CreatePrimitive(PrimitiveType::Quad, name);
        go->transform()->SetPosition(pos);
        go->transform()->SetLocalScale({size, size, size});
        auto m = Material::New(Shader::Find(shader));
        m->name = name;
        m->SetColor(color);
        go->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
        return go;
    }
    static Picture Screenshot() {
        Picture p;
        p.width = Screen::width();
        p.height = Screen::height();
        EXPECT_TRUE(Rendering::Backend().ReadPixels(nullptr, {0, 0, p.width, p.height}, p.pixels));
        return p;
    }

    gl::GlRenderBackend* gl_ = nullptr;
};

// Channels within 2 steps of each other.
inline bool Near(Color32 a, Color32 b, int tol = 2) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

}  // namespace arbook::testing
