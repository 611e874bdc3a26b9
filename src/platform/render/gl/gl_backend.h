#pragma once
// The OpenGL ES 3.0 rendering backend. Everything is drawn into framebuffer objects: one for the screen
// (as large as the screen) and one per render texture (with a depth buffer unless it was made without).
// Per camera, inside its pixel area: clear by its flags; the camera image full-area behind everything
// (aspect kept, the overflow cropped); the world with depth test: opaque meshes front to back, then
// transparent meshes and particles by sorting order and back to front; then UI elements in the order
// given, over the whole target, clipped by their masks.
// It draws from the packets of the draw contract (draw_packet.h) alone: ids, numbers and pixel views.
// GPU copies of meshes and textures are kept by the asset's instance id, refreshed when their contents
// change (a new version, another picture buffer), and dropped when the engine says the asset died or went.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include <GLES3/gl3.h>

#include "platform/core/pixel_buffer.h"
#include "platform/render/gl/gl_context.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/gl/text_layout.h"
#include "platform/render/render_backend.h"

namespace arbook::gl {

class GlRenderBackend : public RenderBackend {
public:
    // The layout of every vertex uploaded: position, normal, texture coordinate, colour.
    struct Vertex {
        float x, y, z, nx, ny, nz, u, v, r, g, b, a;
    };

    // A backend on a new headless context, or null with the reason (context, driver or shader failure).
    static std::unique_ptr<GlRenderBackend> Create(std::string& error);
    ~GlRenderBackend() override;

    const char* Name() const override { return "gles3"; }
    bool DrawsPixels() const override { return true; }
    void BeginFrame(const FrameInfo& frame) override;
    // Ends the frame with a fence and waits for the frame before it: at most two frames in flight.
    void EndFrame() override;
    void DrawCamera(const CameraPackets& draw) override;
    bool ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<Color32>& out) override;
    // Copy the screen's pixels onto the context's own drawable (a browser's canvas), scaled to its size.
    bool ShowScreen(int drawableWidth, int drawableHeight);
    void MeshDestroyed(ResourceId id) override;
    void TextureDestroyed(ResourceId id) override;
    void RenderTextureCreated(RenderTexture& texture) override;
    void RenderTextureReleased(RenderTexture& texture) override;
    void RenderTextureDestroyed(ResourceId id) override;
    bool KeepsCopies() const override { return true; }
    void ResourceDead(ResourceKind kind, ResourceId id) override;
    void Reset() override;

    const std::string& description() const { return context_->description(); }
    // GPU objects kept right now (meshes, textures, targets), for tests of their release.
    std::size_t residentCount() const { return meshes_.size() + textures_.size() + targets_.size(); }
    // GL objects alive that this backend made (textures, buffers, vertex arrays, framebuffers,
    // renderbuffers, samplers, fences and its program), for tests that everything unloaded is released.
    std::size_t liveObjects() const { return live_ + (program_.id() ? 1 : 0); }

private:
    struct GpuMesh {
        unsigned version = ~0u;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct GpuTexture {
        long version = -1;
        const PixelBuffer* picture = nullptr;  // the buffer uploaded last (camera and video pictures), with `version`
        GLuint id = 0;
        bool flipY = false;  // stored top row first
    };
    struct Bound {
        GLuint id;
        bool flipY;
        float aspect;  // width / height (1 without a texture)
    };
    struct Target {
        int width = 0, height = 0;
        GLuint fbo = 0, color = 0, depth = 0;
    };

    GlRenderBackend() = default;
    GpuMesh* MeshFor(const MeshView& mesh);
    Bound TextureFor(const TextureBinding& texture);
    GLuint Upload(GpuTexture& g, int w, int h, GLenum format, const void* data, const TextureBinding& texture,
                  bool mipmaps);
    void FreeMesh(GpuMesh& m);
    void DrawBackground(const ItemPacket& item, const RectInt& area);
    void DrawWorld(const CameraPackets& draw);
    void DrawUi(const CameraPackets& draw);
    void UiImage(const UiElement& e, const TextureBinding& texture);
    void UiText(const UiElement& e, const CameraPackets& draw);
    // Triangles from client memory with the program's state set for `pass`.
    void DrawTriangles(const std::vector<Vertex>& vertices, const Mat4& mvp, const RenderState& pass, const Color& color,
                       const Bound& texture, const Vec4& texSt = {1, 1, 0, 0});
    void SetPass(const RenderState& pass);

    // The screen's target (id 0) or a render texture's.
    Target* TargetFor(ResourceId id, int width, int height, int depthBits);
    bool Resize(Target& t, int width, int height, bool depth);
    void FreeTarget(Target& t);
    void WarnUnknownShader(const MaterialPacket& m);
    // A fence after the frame's calls; waits on the previous one.
    void FenceFrame();
    void DropFences();
    // Every GL object is made and deleted through these, so liveObjects() counts them.
    template <class GenFn>
    void Gen(GenFn gen, GLuint& id) {
        gen(1, &id);
        if (id) ++live_;
    }
    template <class DeleteFn>
    void Delete(DeleteFn del, GLuint& id) {
        if (!id) return;
        del(1, &id);
        id = 0;
        --live_;
    }

    std::unique_ptr<Context> context_;
    Program program_;
    GLuint white_ = 0;
    GLuint softDisc_ = 0;  // particles without a texture: a round soft spot
    GLuint lookupSampler_ = 0;  // lookup textures are read texel by texel, clamped, whatever their own filter
    GLuint streamVao_ = 0, streamVbo_ = 0;
    std::vector<Vertex> scratch_;
    std::unique_ptr<TextLayout> text_;
    std::string textError_;
    GLuint textAtlas_ = 0;
    unsigned textAtlasVersion_ = ~0u;
    int screenW_ = 1, screenH_ = 1;  // the target the UI draws over
    int frameScreenW_ = 0, frameScreenH_ = 0;  // the screen's size this frame
    Target screen_;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::unordered_map<std::uint64_t, Target> targets_;
    std::set<std::pair<std::uint64_t, std::string>, std::less<>> warned_;
    std::size_t live_ = 0;
    GLsync previousFence_ = nullptr;
    bool inFrame_ = false;
};

}  // namespace arbook::gl
