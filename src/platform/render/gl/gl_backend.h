#pragma once
// The OpenGL ES 3.0 rendering backend. Everything is drawn into framebuffer objects: one for the screen
// (as large as the screen) and one per render texture. Per camera: clear by its flags inside its pixel
// area, opaque draws front to back, then transparent ones back to front (sorting order first), depth
// tested. GPU copies of meshes and textures are kept by the asset's instance id, made or refreshed when
// their version changes, and dropped when the asset dies.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include <GLES3/gl3.h>

#include "platform/render/gl/gl_context.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/render_backend.h"

namespace arbook {
class Texture;
}

namespace arbook::gl {

class GlRenderBackend : public RenderBackend {
public:
    // A backend on a new headless context, or null with the reason (context, driver or shader failure).
    static std::unique_ptr<GlRenderBackend> Create(std::string& error);
    ~GlRenderBackend() override;

    const char* Name() const override { return "gles3"; }
    void DrawCamera(const CameraDraw& draw) override;
    bool ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<Color32>& out) override;
    void TextureApplied(Texture2D& texture) override;
    void RenderTextureCreated(RenderTexture& texture) override;
    void RenderTextureReleased(RenderTexture& texture) override;
    void Reset() override;

    const std::string& description() const { return context_->description(); }
    // GPU objects kept right now (meshes, textures, targets), for tests of their release.
    std::size_t residentCount() const { return meshes_.size() + textures_.size() + targets_.size(); }
    // Drop GPU copies of assets that died (done at the start of every camera draw too).
    void Collect();

private:
    struct GpuMesh {
        std::weak_ptr<Object> owner;
        unsigned version = ~0u;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct GpuTexture {
        std::weak_ptr<Object> owner;
        long version = -1;
        GLuint id = 0;
        bool mipmaps = false;
    };
    struct Target {
        std::weak_ptr<Object> owner;
        int width = 0, height = 0;
        GLuint fbo = 0, color = 0, depth = 0;
    };

    GlRenderBackend() = default;
    GpuMesh* MeshFor(const Mesh& mesh);
    GLuint TextureFor(const Texture* texture);
    Target* TargetFor(RenderTexture* rt, int width, int height);
    bool Resize(Target& t, int width, int height, bool colorTexture);
    void FreeTarget(Target& t);
    void WarnUnknownShader(const Material& m, const std::string& shaderName);

    std::unique_ptr<Context> context_;
    Program program_;
    GLuint white_ = 0;
    Target screen_;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::unordered_map<std::uint64_t, Target> targets_;
    std::set<std::pair<std::uint64_t, std::string>> warned_;
};

}  // namespace arbook::gl
