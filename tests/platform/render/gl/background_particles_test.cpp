// The camera image behind the scene (upright, aspect kept, the overflow cropped) and particles as
// camera-facing sprites, drawn by the GL backend from the items the render step hands it.
#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "platform/core/pixel_buffer.h"
#include "platform/render/draw_resolver.h"
#include "platform/render/external_texture.h"
#include "platform/render/render_texture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using BackgroundParticlesTest = GlTest;

// A camera draw into a fresh 16 x 16 render texture, cleared black.
CameraDraw DrawInto(const Ref<RenderTexture>& rt, const Ref<Camera>& cam) {
    cam->targetTexture = rt;  // its aspect is the texture's
    CameraDraw d;
    d.camera = cam;
    d.target = rt;
    d.targetWidth = d.targetHeight = 16;
    d.pixelRect = {0, 0, 16, 16};
    d.clearFlags = CameraClearFlags::SolidColor;
    d.backgroundColor = {0, 0, 0, 1};
    d.view = cam->worldToCameraMatrix();
    d.projection = cam->projectionMatrix();
    return d;
}

// The draw as the render step hands it over: resolved into packets.
void Draw(RenderBackend& b, const CameraDraw& d) {
    CameraPackets packets;
    DrawResolver::Resolve(d, packets);
    b.DrawCamera(packets);
}

Picture Read(RenderBackend& b, const Ref<RenderTexture>& rt) {
    Picture p{16, 16, {}};
    EXPECT_TRUE(b.ReadPixels(rt.get(), {0, 0, 16, 16}, p.pixels));
    return p;
}

TEST_F(BackgroundParticlesTest, TheCameraImageFillsTheAreaUprightWithItsSidesCropped) {
    auto rt = RenderTexture::New(16, 16, 24);
    rt->Create();
    auto cam = MakeCamera("cam");
    // A 4 x 2 camera picture, top row first (as cameras give it): red over blue, a green column at each side.
    const std::uint8_t R[3] = {255, 0, 0}, B[3] = {0, 0, 255}, G[3] = {0, 255, 0};
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* c = (x == 0 || x == 3) ? G : (y == 0 ? R : B);
            bytes.insert(bytes.end(), c, c + 3);
        }
    auto tex = ExternalTexture::New("camera");
    tex->filterMode = FilterMode::Point;
    tex->SetPixels(PixelBuffer::Make(4, 2, PixelFormat::RGB8, RowOrder::TopDown, bytes));
    CameraDraw d = DrawInto(rt, cam);
    DrawItem& bg = d.items.emplace_back();
    bg.kind = DrawKind::CameraBackground;
    bg.texture = tex;
    Draw(*gl_, d);
    Picture p = Read(*gl_, rt);
    // A square area shows the middle half of a 2:1 picture: no green, red on top, blue below.
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(p.at(x, 14), (Color32{255, 0, 0, 255})) << x;
        EXPECT_EQ(p.at(x, 1), (Color32{0, 0, 255, 255})) << x;
    }
}

TEST_F(BackgroundParticlesTest, ParticlesAreCameraFacingSpotsOfTheirColour) {
    auto rt = RenderTexture::New(16, 16, 24);
    rt->Create();
    auto cam = MakeCamera("cam");
    cam->orthographic = true;
    cam->orthographicSize = 1;
    CameraDraw d = DrawInto(rt, cam);
    DrawItem& item = d.items.emplace_back();
    item.kind = DrawKind::Particles;
    item.particles.push_back({{0.5f, 0.5f, 2}, 0.6f, {1, 1, 0, 1}});
    Draw(*gl_, d);
    Picture p = Read(*gl_, rt);
    const Color32 centre = p.at(12, 12), edge = p.at(10, 12), away = p.at(3, 3);
    EXPECT_GT(centre.r, 120);  // the spot's middle: yellow
    EXPECT_GT(centre.g, 120);
    EXPECT_LT(centre.b, 30);
    EXPECT_LT(edge.r, centre.r);  // soft towards its rim
    EXPECT_EQ(away, (Color32{0, 0, 0, 255}));
}

}  // namespace
