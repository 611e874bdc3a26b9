// What a backend is handed for a camera: a textured material, a material showing a render texture and the
// star's surface material, each as plain packets (shader, state, uniforms by slot, texture bindings), the
// star's own numbers filled by the effect. The recording backend keeps the packets; the GL backend, handed
// the very same packets in the same run, draws them.
#include <gtest/gtest.h>

#include "platform/core/asset.h"
#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/recording_render_backend.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/shader_programs.h"
#include "support/app_fixture.h"
#include "support/gl_backend.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Every call goes to the recording backend and then to a second backend (the GL one, when there is one).
class Tee : public RenderBackend {
public:
    explicit Tee(std::unique_ptr<RenderBackend> second) : second_(std::move(second)) {}
    RecordingRenderBackend recording;
    RenderBackend* second() const { return second_.get(); }

    const char* Name() const override { return "tee"; }
    bool DrawsPixels() const override { return second_ && second_->DrawsPixels(); }
    bool KeepsCopies() const override { return second_ && second_->KeepsCopies(); }
    void BeginFrame(const FrameInfo& f) override { Both([&](RenderBackend& b) { b.BeginFrame(f); }); }
    void EndFrame() override { Both([](RenderBackend& b) { b.EndFrame(); }); }
    void DrawCamera(const CameraPackets& d) override { Both([&](RenderBackend& b) { b.DrawCamera(d); }); }
    bool ReadPixels(RenderTexture* s, const RectInt& r, std::vector<Color32>& out) override {
        return (second_ ? *second_ : static_cast<RenderBackend&>(recording)).ReadPixels(s, r, out);
    }
    void MeshCreated(const Mesh& m) override { Both([&](RenderBackend& b) { b.MeshCreated(m); }); }
    void MeshChanged(const Mesh& m) override { Both([&](RenderBackend& b) { b.MeshChanged(m); }); }
    void MeshDestroyed(ResourceId id) override { Both([&](RenderBackend& b) { b.MeshDestroyed(id); }); }
    void TextureCreated(const Texture& t) override { Both([&](RenderBackend& b) { b.TextureCreated(t); }); }
    void TextureChanged(const Texture& t) override { Both([&](RenderBackend& b) { b.TextureChanged(t); }); }
    void TextureDestroyed(ResourceId id) override { Both([&](RenderBackend& b) { b.TextureDestroyed(id); }); }
    void RenderTextureCreated(RenderTexture& t) override { Both([&](RenderBackend& b) { b.RenderTextureCreated(t); }); }
    void RenderTextureReleased(RenderTexture& t) override { Both([&](RenderBackend& b) { b.RenderTextureReleased(t); }); }
    void RenderTextureDestroyed(ResourceId id) override { Both([&](RenderBackend& b) { b.RenderTextureDestroyed(id); }); }
    void ResourceDead(ResourceKind k, ResourceId id) override { Both([&](RenderBackend& b) { b.ResourceDead(k, id); }); }
    void TextureApplied(Texture2D& t) override { Both([&](RenderBackend& b) { b.TextureApplied(t); }); }
    void Reset() override { Both([](RenderBackend& b) { b.Reset(); }); }

private:
    template <class F>
    void Both(F f) {
        f(recording);
        if (second_) f(*second_);
    }
    std::unique_ptr<RenderBackend> second_;
};

class DrawPackets : public AppTest {
protected:
    // A camera at the origin looking along +Z over three quads at depth 4: a 2 x 2 texture, a render
    // texture another camera clears to green, and the star's surface.
    void Build() {
        Screen::SetSize(64, 48);
        auto cam = GameObject::Create("cam")->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = {0, 0, 0, 1};

        texture = Texture2D::New(2, 2);
        texture->filterMode = FilterMode::Point;
        texture->SetPixels32(std::vector<Color32>(4, Color32{200, 40, 90, 255}));
        texture->Apply();
        auto textured = Quad("textured", -1.2f, Material::New(Shader::Find("Unlit/Texture")));
        textured->SetMainTexture(texture);
        textured->SetMainTextureScale({2, 1});
        textured->SetMainTextureOffset({0.5f, 0});

        target = RenderTexture::New(16, 16, 0);
        auto feed = GameObject::Create("feed");
        feed->transform()->SetPosition({0, 100, 0});  // sees nothing but its clear
        auto feedCam = feed->AddComponent<Camera>();
        feedCam->targetTexture = target;
        feedCam->clearFlags = CameraClearFlags::SolidColor;
        feedCam->backgroundColor = {0, 1, 0, 1};
        feedCam->depth = -1;
        Quad("mirror", 0, Material::New(Shader::Find("Unlit/Texture")))->SetMainTexture(target);

        auto star = Quad("star", 1.2f, Material::New(*AssetDatabase::Load<Material>("materials/StarSurface")));
        star->SetColor({1, 0.5f, 0.25f, 1});
        star->SetColor("_Color2", {0.1f, 0.2f, 0.3f, 1});
        star->SetFloat("_Rim", 0.75f);
        star->SetFloat("_FlowSpeed", 0.5f);
        star->SetFloat("_Spots", 0.25f);
        star->SetInt("_SingleColor", 1);
    }
    static Ref<Material> Quad(const std::string& name, float x, Ref<Material> m) {
        auto go = CreatePrimitive(PrimitiveType::Quad, name);
        go->transform()->SetPosition({x, 0, 4});
        m->name = name;
        go->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
        return m;
    }
    // The one material packet of the item drawn for `object` in the camera's last record.
    static const MaterialPacket& PacketOf(const RecordingRenderBackend& rec, const std::string& object) {
        const DrawRecord* r = rec.LastOf("cam");
        if (!r) throw std::runtime_error("the camera drew nothing");
        for (const auto& item : r->items)
            if (item.object == object && item.packet.materialCount == 1) return r->MaterialsOf(item)[0];
        throw std::runtime_error("no packet of " + object);
    }
    // The packets of the three quads, against known values.
    void ExpectPackets(const RecordingRenderBackend& rec) {
        const MaterialPacket& t = PacketOf(rec, "textured");
        EXPECT_EQ(t.shader, ShaderPrograms::Find("Unlit/Texture"));
        EXPECT_EQ(t.state, (RenderState{Shading::Texture, Blend::None, false, true, true, false}));
        EXPECT_EQ(t.uniforms[UniformSlot::Color], Vec4(1, 1, 1, 1));  // not tinted
        EXPECT_EQ(t.uniforms[UniformSlot::TexSt], Vec4(2, 1, 0.5f, 0));
        const TextureBinding& tb = t.texture(TextureUnit::Main);
        EXPECT_EQ(tb.id, texture->InstanceId());
        EXPECT_EQ(tb.kind, TextureKind::Texture2D);
        EXPECT_EQ(tb.width, 2);
        EXPECT_EQ(tb.filter, FilterMode::Point);
        EXPECT_EQ(tb.version, texture->contentVersion());
        EXPECT_EQ(t.texture(TextureUnit::Lookup).kind, TextureKind::None);

        const TextureBinding& mb = PacketOf(rec, "mirror").texture(TextureUnit::Main);
        EXPECT_EQ(mb.id, target->InstanceId());
        EXPECT_EQ(mb.kind, TextureKind::RenderTexture);
        EXPECT_EQ(mb.width, 16);

        const MaterialPacket& s = PacketOf(rec, "star");
        EXPECT_EQ(s.shader, ShaderPrograms::Find("Star/Surface"));
        EXPECT_EQ(s.state.shading, Shading::StarSurface);
        EXPECT_EQ(s.uniforms[UniformSlot::Color], Vec4(1, 0.5f, 0.25f, 1));
        EXPECT_EQ(s.uniforms[UniformSlot::Color2], Vec4(0.1f, 0.2f, 0.3f, 1));
        EXPECT_EQ(s.uniforms[UniformSlot::Params], Vec4(0.75f, 0.5f, 0.25f, 1));
        EXPECT_EQ(s.texture(TextureUnit::Main).kind, TextureKind::None);
    }
    Ref<Texture2D> texture;
    Ref<RenderTexture> target;
};

TEST_F(DrawPackets, TheRecordingBackendKeepsEachMaterialAsPlainData) {
    Build();
    Frames(2);
    ExpectPackets(*Rendering::Test());
}

TEST_F(DrawPackets, TheGlBackendDrawsTheSamePacketsTheRecordingBackendKeeps) {
    std::string error;
    auto gl = gl::GlRenderBackend::Create(error);
    if (!gl) GTEST_SKIP() << "no OpenGL ES through EGL here: " << error;
    auto tee = std::make_unique<Tee>(std::move(gl));
    Tee* both = tee.get();
    Rendering::SetBackend(std::move(tee));
    Build();
    Frames(2);
    ExpectPackets(both->recording);
    std::vector<Color32> px;
    ASSERT_TRUE(both->ReadPixels(nullptr, {0, 0, 64, 48}, px));
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * 64 + x]; };
    EXPECT_EQ(at(19, 24), (Color32{200, 40, 90, 255}));  // the texture, untinted
    EXPECT_EQ(at(32, 24), (Color32{0, 255, 0, 255}));    // what the other camera drew into its target
    // The star in its single colour, facing the camera: no rim, no spots.
    const Color32 star = at(45, 24);
    EXPECT_NEAR(star.r, 255, 2);
    EXPECT_NEAR(star.g, 128, 2);
    EXPECT_NEAR(star.b, 64, 2);
    Rendering::SetBackend(nullptr);
}

}  // namespace
