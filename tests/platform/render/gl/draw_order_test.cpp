// The GL backend's pixels: depth order, transparency order, blending, two eye viewports, render-texture
// read-back, and the error colour for a shader without a program. Each scene is pinned by a few exact
// pixels and by a golden picture.
#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "platform/core/log.h"
#include "platform/render/render_texture.h"
#include "platform/render/texture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using DrawOrderTest = GlTest;

TEST_F(DrawOrderTest, NearerOpaqueSurfacesHideFartherOnesWhateverTheirOrder) {
    MakeCamera("cam");
    Quad("near", {0.3f, 0, 3}, "Unlit/Color", {1, 0, 0, 1});  // made first, drawn in front
    Quad("far", {-0.3f, 0, 4}, "Unlit/Color", {0, 1, 0, 1}, 2);
    Frames(1);
    Picture p = Screenshot();
    EXPECT_TRUE(Near(p.at(32, 24), {255, 0, 0, 255}));  // overlap: the near one
    EXPECT_TRUE(Near(p.at(20, 24), {0, 255, 0, 255}));  // only the far one
    EXPECT_TRUE(Near(p.at(1, 1), {0, 0, 0, 255}));      // background
    EXPECT_TRUE(MatchesGolden(GoldenDir(), "depth_order", p));
}

TEST_F(DrawOrderTest, TransparentSurfacesBlendBackToFrontOverTheOpaqueOnes) {
    MakeCamera("cam", {1, 1, 1, 1});
    // Created nearest first: a draw in creation order would show a different colour in the overlap.
    Quad("blueNear", {0.25f, 0, 2}, "UI/Default", {0, 0, 1, 0.5f});
    Quad("redFar", {-0.25f, 0, 3}, "UI/Default", {1, 0, 0, 0.5f});
    Quad("wall", {0, 0, 6}, "Unlit/Color", {0, 0, 0, 1}, 20);
    Frames(1);
    Picture p = Screenshot();
    // black wall, then red at half, then blue at half: (0.25, 0, 0.5)
    EXPECT_TRUE(Near(p.at(32, 24), {64, 0, 128, 255}, 3));
    EXPECT_TRUE(MatchesGolden(GoldenDir(), "transparency_order", p));
}

TEST_F(DrawOrderTest, BlendingKeepsTheTargetOpaqueAndAdditiveLightKeepsItsAlpha) {
    auto rt = RenderTexture::New(32, 32, 24);
    auto cam = MakeCamera("cam", {0.2f, 0.2f, 0.2f, 0.5f});
    cam->targetTexture = rt;
    Quad("glass", {-0.3f, 0, 2}, "Unlit/Transparent", {1, 1, 1, 1});  // white texture, alpha 1: no tint
    auto half = Quad("half", {-0.3f, 0, 2}, "UI/Default", {1, 0, 0, 0.5f});
    Quad("glow", {0.35f, 0, 2}, "Particles/Additive", {0, 0.5f, 0, 1});
    Frames(1);
    std::vector<Color32> px;
    ASSERT_TRUE(Rendering::Backend().ReadPixels(rt.get(), {0, 0, 32, 32}, px));
    Picture p{32, 32, px};
    // Additive: background colour plus light, background alpha kept.
    EXPECT_TRUE(Near(p.at(24, 16), {51, 178, 51, 128}, 3));
    // Alpha over the opaque white glass: half red over white, alpha stays 1.
    EXPECT_TRUE(Near(p.at(8, 16), {255, 128, 128, 255}, 3));
    EXPECT_TRUE(MatchesGolden(GoldenDir(), "blending", p));
}

TEST_F(DrawOrderTest, TwoEyeCamerasDrawSideBySideWithTheirOwnViews) {
    auto left = MakeCamera("leftEye", {0, 0, 0.4f, 1});
    left->rect = {0, 0, 0.5f, 1};
    left->transform()->SetPosition({-0.5f, 0, 0});
    auto right = MakeCamera("rightEye", {0.4f, 0, 0, 1});
    right->rect = {0.5f, 0, 0.5f, 1};
    right->transform()->SetPosition({0.5f, 0, 0});
    right->depth = 1;
    Quad("target", {0, 0, 3}, "Unlit/Color", {1, 1, 0, 1}, 0.8f);
    Frames(1);
    Picture p = Screenshot();
    // Each eye sees the quad shifted towards the middle; the halves keep their own backgrounds.
    EXPECT_TRUE(Near(p.at(1, 24), {0, 0, 102, 255}));
    EXPECT_TRUE(Near(p.at(62, 24), {102, 0, 0, 255}));
    int leftYellow = -1, rightYellow = -1;
    for (int x = 0; x < 32; ++x)
        if (Near(p.at(x, 24), {255, 255, 0, 255}) && leftYellow < 0) leftYellow = x;
    for (int x = 32; x < 64; ++x)
        if (Near(p.at(x, 24), {255, 255, 0, 255}) && rightYellow < 0) rightYellow = x;
    ASSERT_GE(leftYellow, 0);
    ASSERT_GE(rightYellow, 0);
    EXPECT_GT(leftYellow, 16 - 4);       // right of the left half's middle
    EXPECT_LT(rightYellow - 32, 16 - 4);  // reaching left of the right half's middle
    EXPECT_TRUE(MatchesGolden(GoldenDir(), "two_eyes", p));
}

TEST_F(DrawOrderTest, ARenderTextureReadsBackIntoATextureRowsFromTheBottom) {
    auto rt = RenderTexture::New(16, 16, 24);
    auto cam = MakeCamera("cam", {0, 0, 1, 1});
    cam->targetTexture = rt;
    cam->orthographic = true;
    cam->orthographicSize = 1;
    Quad("top", {0, 0.5f, 2}, "Unlit/Color", {1, 0, 0, 1}, 2);  // upper half red
    Frames(1);
    RenderTexture::active = rt;
    auto tex = Texture2D::New(16, 16);
    tex->ReadPixels({0, 0, 16, 16}, 0, 0);
    RenderTexture::active = {};
    EXPECT_EQ(tex->GetPixel32(8, 2), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(tex->GetPixel32(8, 13), (Color32{255, 0, 0, 255}));
    Picture p{16, 16, tex->GetPixels32()};
    EXPECT_TRUE(MatchesGolden(GoldenDir(), "render_texture_readback", p));
}

TEST_F(DrawOrderTest, AShaderWithoutAProgramDrawsInTheErrorColourWithOneWarning) {
    MakeCamera("cam");
    Shader::Register("Effects/Glow", {});
    auto q = Quad("glowing", {0, 0, 2}, "Effects/Glow", {1, 1, 1, 1});
    Frames(3);
    Picture p = Screenshot();
    EXPECT_TRUE(Near(p.at(32, 24), {255, 0, 255, 255}));
    int warnings = 0;
    for (const auto& e : Log::Entries())
        if (e.text.find("\"glowing\"") != std::string::npos && e.text.find("\"Effects/Glow\"") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(DrawOrderTest, GpuCopiesGoWhenTheirAssetsDie) {
    MakeCamera("cam");
    auto q = Quad("q", {0, 0, 2}, "Unlit/Texture", {1, 1, 1, 1});
    auto tex = Texture2D::New(4, 4);
    tex->Apply();
    q->GetComponent<MeshRenderer>()->sharedMaterial()->SetMainTexture(tex);
    auto mesh = Mesh::New(*Mesh::Primitive(PrimitiveType::Quad));
    q->GetComponent<MeshFilter>()->sharedMesh = mesh;
    Frames(1);
    const auto before = gl_->residentCount();
    const auto live = gl_->liveObjects();
    Destroy(q.get());
    Destroy(tex.get());
    Destroy(mesh.get());
    Frames(2);
    EXPECT_EQ(gl_->residentCount(), before - 2);  // the mesh copy and the texture
    EXPECT_EQ(gl_->liveObjects(), live - 4);      // its vertex array and two buffers, and the texture
}

}  // namespace

namespace {

TEST(GoldenImageTest, AFailingComparisonWritesTheActualAndADifferenceImageBesideTheGolden) {
    TempDir dir;
    Picture golden{4, 4, std::vector<Color32>(16, Color32{10, 20, 30, 255})};
    ASSERT_TRUE(WritePng(dir.path() / "g.png", golden));
    Picture actual = golden;
    actual.pixels[5] = {14, 20, 30, 255};  // within the tolerance
    EXPECT_TRUE(MatchesGolden(dir.path(), "g", actual, 6, 0));
    actual.pixels[6] = {200, 20, 30, 255};
    EXPECT_TRUE(MatchesGolden(dir.path(), "g", actual, 6, 1));  // one differing pixel allowed
    actual.pixels[7] = {200, 20, 30, 255};
    EXPECT_FALSE(MatchesGolden(dir.path(), "g", actual, 6, 1));
    Picture diff;
    std::string error;
    ASSERT_TRUE(ReadPng(dir.path() / "g.diff.png", diff, error)) << error;
    EXPECT_EQ(diff.at(2, 1), (Color32{255, 0, 0, 255}));
    EXPECT_NE(diff.at(1, 1), (Color32{255, 0, 0, 255}));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "g.actual.png"));
}

}  // namespace
