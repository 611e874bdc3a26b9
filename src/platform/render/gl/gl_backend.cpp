/*
 * Draws resolved camera packets with OpenGL ES into off-screen targets, one for the screen and one
 * per render texture. DrawCamera picks and clears the target, then draws background, world and UI
 * in that order with a single program whose mode uniform selects the shading. Meshes, textures and
 * targets are mirrored on the GPU in maps keyed by resource id, built on first use, renewed when a
 * version or size changes and freed when the resource dies. Background, particles and UI share one
 * scratch list and one stream buffer. ShowScreen finally copies the screen target to the window.
 */
#include "platform/render/gl/gl_backend.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/gl/text_layout.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"

namespace arbook::gl {

namespace {

// Pads to four hex digits, so GL_INVALID_ENUM reads as 0x0500. Resize uses it for framebuffer
// status codes too.
std::string GlErrorText(GLenum e) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "GL error 0x%04x", static_cast<unsigned>(e));
    return buf;
}

void ApplyBlend(Blend b) {
    switch (b) {
        case Blend::None:
            glDisable(GL_BLEND);
            break;
        case Blend::Alpha:
            // Colour over colour; alpha accumulates as coverage, so an opaque target stays opaque.
            glEnable(GL_BLEND);
            // Alpha has factors of its own: a source alpha of 0.5 over a target alpha of 1 stores
            // 0.5 + 1 x 0.5 = 1. With the colour factors it would store 0.25 + 0.5 = 0.75 and
            // leave a hole in the target.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Additive:
            // Light added; the target's alpha is kept as it was.
            glEnable(GL_BLEND);
            // The source colour is weighted by its alpha before it is added, so 0.8 at alpha 0.25
            // adds 0.2.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
}

GLint WrapOf(TextureWrapMode w) {
    switch (w) {
        case TextureWrapMode::Clamp:
            return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror:
            return GL_MIRRORED_REPEAT;
        default:
            return GL_REPEAT;
    }
}

// The attributes of GlRenderBackend::Vertex in the bound vertex array and buffer.
void VertexLayout() {
    // The offsets below count floats from the start of a vertex: position at 0, normal at 3, uv at
    // 6, colour at 8. A change to the fields of Vertex must be matched here.
    constexpr GLsizei stride = sizeof(GlRenderBackend::Vertex);
    auto at = [](GLuint slot, GLint n, std::size_t firstFloat) {
        glEnableVertexAttribArray(slot);
        // The last argument is a byte offset into the bound buffer, passed as a pointer. The call
        // also records that buffer in the vertex array, so a draw later needs to bind the array
        // alone.
        glVertexAttribPointer(slot, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(firstFloat * sizeof(float)));
    };
    at(kAttrPosition, 3, 0);
    at(kAttrNormal, 3, 3);
    at(kAttrUv, 2, 6);
    at(kAttrColor, 4, 8);
}

// Filtering and wrapping of the bound texture.
void Sampling(GLint minFilter, GLint magFilter, GLint wrap) {
    // These settings belong to the texture object. A new texture's default minification filter
    // expects mipmaps, and without them the texture would count as incomplete, so each new texture
    // has to pass through here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// One draw of the world pass: an item paired with one of its materials. The pointers lead into the
// CameraPackets being drawn, so an entry must not outlive that DrawWorld call.
struct Queued {
    const ItemPacket* item;
    const MaterialPacket* material;
    RenderState pass;
    float depth;  // view-space distance of the box centre
    int sortingOrder;
};

}  // namespace

// Builds the context first, then the program, then the shared objects that need both. On failure
// the reason is left in `error` and the half-built backend is destroyed on return; its destructor
// does no GL work when there is no context.
std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(std::string& error) {
    std::unique_ptr<GlRenderBackend> b(new GlRenderBackend);
    b->context_ = Context::Create(error);
    if (!b->context_) {
        error = "no OpenGL ES 3.0 context: " + error;
        return nullptr;
    }
    if (!b->program_.Build(error)) {
        error = "the built-in shaders do not compile: " + error;
        return nullptr;
    }
    // One white texel takes the place of a missing texture, since multiplying by it leaves the
    // colour as it is. Its id is also the answer of TextureFor for "no picture", which the drawing
    // code compares against.
    b->Gen(glGenTextures, b->white_);
    glBindTexture(GL_TEXTURE_2D, b->white_);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    Sampling(GL_NEAREST, GL_NEAREST, GL_REPEAT);
    // A soft round spot for particles that name no texture.
    constexpr int kDisc = 32;
    // Every byte starts at 255 and the loop rewrites alpha alone, so the spot stays white up to
    // its edge and fades without a dark rim.
    std::vector<std::uint8_t> disc(kDisc * kDisc * 4, 255);
    for (int y = 0; y < kDisc; ++y)
        for (int x = 0; x < kDisc; ++x) {
            // Texel centres are mapped to -1..1: column 0 gives 0.5 / 32 x 2 - 1 = -0.969 and
            // column 31 gives 0.969.
            const float dx = (x + 0.5f) / kDisc * 2 - 1, dy = (y + 0.5f) / kDisc * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Alpha falls in a straight line from the centre. The four middle texels have d =
            // 0.044 and get 243; in the corners d is above 1 and the clamp gives 0.
            disc[(y * kDisc + x) * 4 + 3] = static_cast<std::uint8_t>(255 * std::clamp(1.0f - d, 0.0f, 1.0f));
        }
    b->Gen(glGenTextures, b->softDisc_);
    glBindTexture(GL_TEXTURE_2D, b->softDisc_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kDisc, kDisc, 0, GL_RGBA, GL_UNSIGNED_BYTE, disc.data());
    Sampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    // A sampler object overrides the filtering of whatever texture is bound to its unit. The
    // lookup says where to read, so a blend of two neighbouring entries would point at an
    // unrelated place; hence nearest filtering and no wrapping.
    b->Gen(glGenSamplers, b->lookupSampler_);
    glSamplerParameteri(b->lookupSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(b->lookupSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(b->lookupSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(b->lookupSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The attribute layout is recorded once; DrawTriangles then refills the same buffer without
    // describing it again.
    b->Gen(glGenVertexArrays, b->streamVao_);
    b->Gen(glGenBuffers, b->streamVbo_);
    glBindVertexArray(b->streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, b->streamVbo_);
    VertexLayout();
    glBindVertexArray(0);
    b->text_ = std::make_unique<TextLayout>();
    // A font that does not open is no reason to fail: text_ is dropped, the rest of the backend
    // works, and textError_ keeps the cause for UiText.
    if (!b->text_->Open(TextLayout::DefaultFontPath(), b->textError_)) b->text_.reset();
    // GL holds an error until it is read, so one check here covers all the calls above.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "the OpenGL ES context fails its first texture: " + GlErrorText(e);
        return nullptr;
    }
    return b;
}

// GL objects have to be deleted while their context exists and is current; the context, a member,
// goes after this body. Reset leaves the screen target and the shared objects alone, so they are
// freed here.
GlRenderBackend::~GlRenderBackend() {
    if (!context_) return;
    context_->MakeCurrent();
    Reset();
    FreeTarget(screen_);
    for (GLuint* t : {&white_, &softDisc_, &textAtlas_}) Delete(glDeleteTextures, *t);
    Delete(glDeleteSamplers, lookupSampler_);
    Delete(glDeleteVertexArrays, streamVao_);
    Delete(glDeleteBuffers, streamVbo_);
    DropFences();
    program_.Destroy();
}

void GlRenderBackend::FreeMesh(GpuMesh& m) {
    Delete(glDeleteVertexArrays, m.vao);
    Delete(glDeleteBuffers, m.vbo);
    Delete(glDeleteBuffers, m.ibo);
}

// An id that was never uploaded returns before the context is touched. If the context cannot be
// made current the entry stays, so its GL names are still known to Reset. Textures and render
// textures below follow the same pattern.
void GlRenderBackend::MeshDestroyed(ResourceId id) {
    auto it = meshes_.find(id);
    if (it == meshes_.end() || !context_->MakeCurrent()) return;
    FreeMesh(it->second);
    meshes_.erase(it);
}

void GlRenderBackend::TextureDestroyed(ResourceId id) {
    auto it = textures_.find(id);
    if (it == textures_.end() || !context_->MakeCurrent()) return;
    Delete(glDeleteTextures, it->second.id);
    textures_.erase(it);
}

// Serves a release as well as a death: once the entry is gone, the next use as a target builds a
// new, cleared one under the same id.
void GlRenderBackend::RenderTextureDestroyed(ResourceId id) {
    auto it = targets_.find(id);
    if (it == targets_.end() || !context_->MakeCurrent()) return;
    FreeTarget(it->second);
    targets_.erase(it);
}

// Drops everything keyed by engine ids but keeps the program, the screen target and the shared
// textures and buffers, so drawing can go on and refill the maps. With warned_ empty, unknown
// shaders are reported again. The deletes go to the context that is current at the call.
void GlRenderBackend::Reset() {
    for (auto& [id, m] : meshes_) FreeMesh(m);
    meshes_.clear();
    for (auto& [id, t] : textures_) Delete(glDeleteTextures, t.id);
    textures_.clear();
    for (auto& [id, t] : targets_) FreeTarget(t);
    targets_.clear();
    warned_.clear();
}

void GlRenderBackend::ResourceDead(ResourceKind kind, ResourceId id) {
    switch (kind) {
        case ResourceKind::Mesh: MeshDestroyed(id); break;
        case ResourceKind::Texture: TextureDestroyed(id); break;
        case ResourceKind::RenderTexture: RenderTextureDestroyed(id); break;
        // Shaders own nothing on the GPU here, because one program holds all the shadings.
        case ResourceKind::Shader: break;
    }
}

void GlRenderBackend::FreeTarget(Target& t) {
    Delete(glDeleteFramebuffers, t.fbo);
    Delete(glDeleteTextures, t.color);
    Delete(glDeleteRenderbuffers, t.depth);
    t.width = t.height = 0;
}

// A target that already has this size is kept with its picture; another size frees it and starts
// over, so the old contents are lost. Building leaves the new framebuffer bound, its full viewport
// set and the scissor test off, so callers set their own view afterwards.
bool GlRenderBackend::Resize(Target& t, int width, int height, bool depth) {
    if (t.fbo && t.width == width && t.height == height) return true;
    FreeTarget(t);
    t.width = width;
    t.height = height;
    Gen(glGenTextures, t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    Sampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    // A render texture made without a depth buffer gets none: nothing to clear or test (a capture region's
    // flat draw every frame).
    if (depth) {
        Gen(glGenRenderbuffers, t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    }
    Gen(glGenFramebuffers, t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    // Completeness can be judged only once the attachments are in place. A failed target is freed
    // and its size goes back to 0, so the next call tries again instead of taking the early
    // return.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Rendering: a " + std::to_string(width) + " x " + std::to_string(height) +
                   " target is incomplete (" + GlErrorText(status) + ")");
        FreeTarget(t);
        return false;
    }
    // A new target starts clear, as a new render texture does.
    glViewport(0, 0, width, height);
    // The scissor test limits clears as well, and a rectangle left on would leave the rest of the
    // new target undefined.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

// Id 0 means the screen, which has a depth buffer whatever depthBits says. A size of zero or less
// gives null before any map entry is made.
GlRenderBackend::Target* GlRenderBackend::TargetFor(ResourceId id, int width, int height, int depthBits) {
    if (width <= 0 || height <= 0) return nullptr;
    if (!id) return Resize(screen_, width, height, true) ? &screen_ : nullptr;
    Target& t = targets_[id];
    return Resize(t, width, height, depthBits > 0) ? &t : nullptr;
}

// With the target built now, cleared, TextureFor can bind it before a camera has drawn into it;
// without an entry it would be shown as white.
void GlRenderBackend::RenderTextureCreated(RenderTexture& texture) {
    if (!context_->MakeCurrent()) return;
    TargetFor(texture.InstanceId(), texture.width(), texture.height(), texture.depth());
}

void GlRenderBackend::RenderTextureReleased(RenderTexture& texture) { RenderTextureDestroyed(texture.InstanceId()); }

// Uploads the mesh when it is new or its version differs, and otherwise returns the copy at once.
// A mesh without triangles gives null, and that result is cached too, so it is not rebuilt every
// frame.
GlRenderBackend::GpuMesh* GlRenderBackend::MeshFor(const MeshView& mesh) {
    GpuMesh& g = meshes_[mesh.id];
    if (g.vao && g.version == mesh.version) return g.indexCount > 0 ? &g : nullptr;
    g.version = mesh.version;
    if (!g.vao) {
        Gen(glGenVertexArrays, g.vao);
        Gen(glGenBuffers, g.vbo);
        Gen(glGenBuffers, g.ibo);
    }
    const auto& v = mesh.vertices;
    const auto& n = mesh.normals;
    const auto& uv = mesh.uv;
    std::vector<Vertex> data(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        Vertex& d = data[i];
        // Normals and uv may be shorter than the vertices: what is missing stays 0. The colour is
        // white, which changes nothing where a shading multiplies by it.
        d = {v[i].x, v[i].y, v[i].z, 0, 0, 0, 0, 0, 1, 1, 1, 1};
        if (i < n.size()) d.nx = n[i].x, d.ny = n[i].y, d.nz = n[i].z;
        if (i < uv.size()) d.u = uv[i].x, d.v = uv[i].y;
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Vertex)), data.data(), GL_STATIC_DRAW);
    VertexLayout();
    const auto& tris = mesh.triangles;
    // Converted to 32-bit unsigned, the index type DrawWorld names when it draws.
    std::vector<std::uint32_t> idx(tris.begin(), tris.end());
    // The index buffer binding is part of the vertex array, so it has to be made while g.vao is
    // bound. Binding array 0 afterwards keeps later index buffer binds out of this mesh.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(idx.size());
    return g.indexCount > 0 ? &g : nullptr;
}

// Defines the whole image anew under the same texture name, so size and format may differ from one
// version to the next. The texture is left bound on the active unit.
GLuint GlRenderBackend::Upload(GpuTexture& g, int w, int h, GLenum format, const void* data,
                               const TextureBinding& texture, bool mipmaps) {
    if (!g.id) Gen(glGenTextures, g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    // Tells GL that rows follow each other without padding. An RGB picture 5 pixels wide has rows
    // of 15 bytes, while the default alignment of 4 would step by 16 and slant the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLint internal = format == GL_RGBA ? GL_RGBA8 : format == GL_RGB ? GL_RGB8 : GL_LUMINANCE;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, data);
    const bool point = texture.filter == FilterMode::Point;
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    // Mipmap filters are asked for only when the levels were just made. Magnification has no
    // mipmap variants, so it is plain nearest or linear.
    Sampling(mipmaps ? (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR) : (point ? GL_NEAREST : GL_LINEAR),
             point ? GL_NEAREST : GL_LINEAR, WrapOf(texture.wrap));
    return g.id;
}

// Gives the texture name, whether v has to be turned over, and width / height. Whatever cannot be
// sampled yet comes back as white_, so callers need no null check.
GlRenderBackend::Bound GlRenderBackend::TextureFor(const TextureBinding& texture) {
    if (!texture.id || texture.kind == TextureKind::None) return {white_, false, 1};
    const float aspect = texture.height > 0 ? static_cast<float>(texture.width) / texture.height : 1.0f;
    // A render texture's picture is already on the GPU as the colour attachment of its target, so
    // it is looked up there and nothing is uploaded.
    if (texture.kind == TextureKind::RenderTexture) {
        auto it = targets_.find(texture.id);
        if (it != targets_.end() && it->second.color) return {it->second.color, false, aspect};
        return {white_, false, aspect};
    }
    auto found = textures_.find(texture.id);
    GpuTexture* g = found != textures_.end() ? &found->second : nullptr;
    // Adds the map entry only when an upload is about to happen, so a texture without pixels
    // leaves no empty entry behind.
    auto fresh = [&]() -> GpuTexture& {
        if (!g) g = &textures_[texture.id];
        return *g;
    };
    if (texture.kind == TextureKind::Texture2D) {
        const long version = static_cast<long>(texture.version);
        // The uploaded copy is tried before the pixels are looked at, so it serves as long as the
        // version matches, even if the binding brings no pixels.
        if (g && g->id && g->version == version) return {g->id, false, aspect};
        if (!texture.pixels) return {white_, false, aspect};
        GpuTexture& up = fresh();
        Upload(up, texture.width, texture.height, GL_RGBA, texture.pixels, texture, texture.mipmaps);
        up.version = version;
        return {up.id, false, aspect};
    }
    // Camera and video pictures: a shared buffer, uploaded when it is another picture.
    const PixelBuffer* pixels = texture.picture;
    if (!pixels) return {white_, false, aspect};
    const float picAspect = static_cast<float>(pixels->width()) / pixels->height();
    // GL takes the first row of the data as v = 0, the bottom. Rows stored top first are uploaded
    // as they are, and the drawing code turns the texture coordinates over instead.
    const bool flip = pixels->rowOrder() == RowOrder::TopDown;
    // The same buffer at the same contents version is the same picture (a buffer freed and another made at
    // its address comes with a new version).
    const long version = static_cast<long>(texture.version);
    if (g && g->id && g->picture == pixels && g->version == version) return {g->id, g->flipY, picAspect};
    GpuTexture& up = fresh();
    const GLenum format = pixels->format() == PixelFormat::RGBA8  ? GL_RGBA
                          : pixels->format() == PixelFormat::RGB8 ? GL_RGB
                                                                  : GL_LUMINANCE;
    Upload(up, pixels->width(), pixels->height(), format, pixels->data(), texture, false);
    up.picture = pixels;
    up.version = version;
    up.flipY = flip;
    return {up.id, flip, picAspect};
}

void GlRenderBackend::WarnUnknownShader(const MaterialPacket& m) {
    const std::string_view shaderName = m.shaderName.empty() ? std::string_view("(none)") : m.shaderName;
    // emplace reports whether the pair of material id and shader name is new, so each pair is
    // logged once until Reset.
    if (!warned_.emplace(m.material, std::string(shaderName)).second) return;
    Log::Warning("Rendering: material \"" + std::string(m.materialName) + "\" names shader \"" +
                 std::string(shaderName) + "\", which has no program here; it is drawn in the error colour");
}

// Writes a uniform, so the program must be in use. The depth test is not touched: each caller
// switches it for its own part of the camera.
void GlRenderBackend::SetPass(const RenderState& p) {
    ApplyBlend(p.blend);
    glDepthMask(p.depthWrite ? GL_TRUE : GL_FALSE);
    const GLboolean cw = p.colorWrite ? GL_TRUE : GL_FALSE;
    glColorMask(cw, cw, cw, cw);
    glUniform1i(program_.uMode, static_cast<int>(p.shading));
}

// Refills the stream buffer and draws it in one call. The model matrix is the identity because the
// vertices already stand in the space `mvp` starts from. The texture goes to the active unit, so
// that has to be unit 0, where the program reads its main texture.
void GlRenderBackend::DrawTriangles(const std::vector<Vertex>& vertices, const Mat4& mvp, const RenderState& pass,
                                    const Color& color, const Bound& texture, const Vec4& texSt) {
    if (vertices.empty()) return;
    SetPass(pass);
    const Mat4 identity(1.0f);
    glUniformMatrix4fv(program_.uMvp, 1, GL_FALSE, &mvp[0][0]);
    glUniformMatrix4fv(program_.uModel, 1, GL_FALSE, &identity[0][0]);
    glUniform4f(program_.uColor, color.r, color.g, color.b, color.a);
    Vec4 st = texSt;
    // With v x scale + offset as the coordinate, this yields one minus that value. Scale 1 and
    // offset 0 become -1 and 1, so v = 0.25 reads at 0.75; a tiled or shifted texture turns over
    // just as exactly.
    if (texture.flipY) st = {st.x, -st.y, st.z, 1.0f - st.w};
    glUniform4f(program_.uTexSt, st.x, st.y, st.z, st.w);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    // Replacing the whole store, instead of writing into it, lets the driver hand out fresh memory
    // while earlier draws still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
}

namespace {

// Two triangles of a rectangle with its texture rectangle.
void PushQuad(std::vector<GlRenderBackend::Vertex>& out, float x0, float y0, float x1, float y1, float u0, float v0,
              float u1, float v1, const Color& c = Color::White()) {
    // With y upwards the corners are a bottom-left, b bottom-right, d top-right and e top-left;
    // both triangles share the diagonal from a to d.
    const GlRenderBackend::Vertex a{x0, y0, 0, 0, 0, 0, u0, v0, c.r, c.g, c.b, c.a};
    const GlRenderBackend::Vertex b{x1, y0, 0, 0, 0, 0, u1, v0, c.r, c.g, c.b, c.a};
    const GlRenderBackend::Vertex d{x1, y1, 0, 0, 0, 0, u1, v1, c.r, c.g, c.b, c.a};
    const GlRenderBackend::Vertex e{x0, y1, 0, 0, 0, 0, u0, v1, c.r, c.g, c.b, c.a};
    out.insert(out.end(), {a, b, d, a, d, e});
}

// Orthographic projection of target pixels (origin bottom-left) to clip space.
Mat4 PixelProjection(int width, int height) {
    // On a target 200 wide, x = 0 goes to -1, x = 100 to 0 and x = 200 to 1. The first index is
    // the column, so m[3] is the translation. z passes through unchanged, which UiText uses to
    // place text in depth.
    Mat4 m(1.0f);
    m[0][0] = 2.0f / static_cast<float>(width);
    m[1][1] = 2.0f / static_cast<float>(height);
    m[3][0] = -1.0f;
    m[3][1] = -1.0f;
    return m;
}

const RenderState kUiPass{Shading::VertexColor, Blend::Alpha, true, false, true, true};

}  // namespace

void GlRenderBackend::DrawBackground(const ItemPacket& item, const RectInt& area) {
    const Bound tex = TextureFor(item.texture);
    if (tex.id == white_) return;  // no picture yet
    // Fill the camera's area with the picture, aspect kept: the overflowing side is cropped evenly.
    const float areaAspect = static_cast<float>(area.width) / static_cast<float>(area.height);
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (tex.aspect > areaAspect) {
        // A 2:1 picture in a square area has span 0.5, so u runs from 0.25 to 0.75 and a quarter
        // is cut from each side.
        const float span = areaAspect / tex.aspect;
        u0 = (1 - span) / 2;
        u1 = u0 + span;
    } else {
        // A square picture in a 2:1 area has span 0.5 as well, cut from top and bottom. Equal
        // shapes come here too, with span 1 and nothing cut.
        const float span = tex.aspect / areaAspect;
        v0 = (1 - span) / 2;
        v1 = v0 + span;
    }
    scratch_.clear();
    // The corners are already clip coordinates, so with the identity matrix the quad fills the
    // viewport whatever the camera's matrices are.
    PushQuad(scratch_, -1, -1, 1, 1, u0, v0, u1, v1);
    // With the test off GL writes no depth either, so everything in the world lands in front of
    // the picture. It is switched on again below for DrawWorld.
    glDisable(GL_DEPTH_TEST);
    const RenderState pass{Shading::Texture, Blend::None, false, false, true, false};
    DrawTriangles(scratch_, Mat4(1.0f), pass, Color::White(), tex);
    glEnable(GL_DEPTH_TEST);
}

// Collects one entry per material of each mesh and particle item, sorts the entries, then draws
// them one by one. Only after sorting are textures and meshes uploaded, as each entry needs them.
void GlRenderBackend::DrawWorld(const CameraPackets& draw) {
    std::vector<Queued> queue;
    queue.reserve(draw.materials.size());
    // The rows of the view's rotation are the camera's axes in world space, so particle quads
    // spanned by right and up face the camera.
    const Vec3 right(draw.view[0][0], draw.view[1][0], draw.view[2][0]);
    const Vec3 up(draw.view[0][1], draw.view[1][1], draw.view[2][1]);
    for (const ItemPacket& item : draw.items) {
        if (item.kind != DrawKind::Mesh && item.kind != DrawKind::Particles) continue;
        if (item.kind == DrawKind::Mesh && !item.mesh.id) continue;
        if (item.kind == DrawKind::Particles && item.particles.empty()) continue;
        Vec3 centre{0, 0, 0};
        if (item.kind == DrawKind::Mesh) {
            centre = item.mesh.bounds.Transformed(item.localToWorld).center;
        } else {
            for (const auto& p : item.particles) centre += p.center;
            // Empty particle lists were skipped above, so the count is at least 1.
            centre /= static_cast<float>(item.particles.size());
        }
        const float depth = (draw.view * Vec4(centre, 1.0f)).z;
        for (const MaterialPacket& m : draw.MaterialsOf(item)) {
            // A packet with material id 0 has no shader by design, so it gives no warning.
            if (m.material && m.shader == kNoShader) WarnUnknownShader(m);
            queue.push_back({&item, &m, m.state, depth, item.sortingOrder});
        }
    }
    // Opaque entries come first, nearest first, so hidden pixels fail the depth test early; their
    // sorting order is ignored. For transparent ones the sorting order outranks depth: order 1 at
    // depth 2 is drawn before order 2 at depth 9, and with equal orders the one at 9 goes first. A
    // stable sort keeps the materials of one item in the packets' order.
    std::stable_sort(queue.begin(), queue.end(), [](const Queued& a, const Queued& b) {
        if (a.pass.transparent != b.pass.transparent) return !a.pass.transparent;
        if (!a.pass.transparent) return a.depth < b.depth;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth > b.depth;
    });

    const Mat4 viewProjection = draw.projection * draw.view;
    for (const Queued& q : queue) {
        RenderState p = q.pass;
        // These defaults are what a packet without a material is drawn with: white, no texture, uv
        // as given.
        Color c{1, 1, 1, 1};
        Bound tex{white_, false, 1};
        Vec4 st{1, 1, 0, 0};
        if (q.material->material) {
            const MaterialPacket& m = *q.material;
            const Vec4& tint = m.uniforms[UniformSlot::Color];
            c = {tint.x, tint.y, tint.z, tint.w};
            const Vec4& c2 = m.uniforms[UniformSlot::Color2];
            glUniform4f(program_.uColor2, c2.x, c2.y, c2.z, c2.w);
            const Vec4& params = m.uniforms[UniformSlot::Params];
            glUniform4f(program_.uParams, params.x, params.y, params.z, params.w);
            tex = TextureFor(m.texture(TextureUnit::Main));
            st = m.uniforms[UniformSlot::TexSt];
            if (p.shading == Shading::LookupLit) {
                // Without a lookup (or before it has pixels) the texture is read where the model points, as lit.
                const Bound l = TextureFor(m.texture(TextureUnit::Lookup));
                if (l.id == white_) {
                    // Only the local copy changes, so LookupLit takes effect by itself in the
                    // first draw after the lookup has pixels.
                    p.shading = Shading::Lit;
                } else {
                    // TextureFor has already run, so an upload could not disturb the lookup unit.
                    // Unit 0 is made active again because the texture binds that follow count on
                    // it.
                    glActiveTexture(GL_TEXTURE0 + kLookupUnit);
                    glBindTexture(GL_TEXTURE_2D, l.id);
                    glBindSampler(kLookupUnit, lookupSampler_);
                    glActiveTexture(GL_TEXTURE0);
                }
            }
        }
        if (q.item->kind == DrawKind::Particles) {
            // Also reached while a named texture has no pixels yet.
            if (tex.id == white_) tex.id = softDisc_;
            scratch_.clear();
            for (const auto& pq : q.item->particles) {
                // pq.size is the full edge of the quad: size 2 reaches 1 to each side of the
                // centre.
                const Vec3 rx = right * (pq.size / 2), uy = up * (pq.size / 2);
                const Vec3 corners[4] = {pq.center - rx - uy, pq.center + rx - uy, pq.center + rx + uy,
                                         pq.center - rx + uy};
                const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int k : {0, 1, 2, 0, 2, 3})
                    scratch_.push_back({corners[k].x, corners[k].y, corners[k].z, 0, 0, 0, uv[k][0], uv[k][1],
                                        pq.color.r, pq.color.g, pq.color.b, pq.color.a});
            }
            // The corners were built in world space, so the item's localToWorld is not applied.
            DrawTriangles(scratch_, viewProjection, p, c, tex, st);
            continue;
        }
        GpuMesh* mesh = MeshFor(q.item->mesh);
        if (!mesh) continue;
        SetPass(p);
        const Mat4 mvp = viewProjection * q.item->localToWorld;
        glUniformMatrix4fv(program_.uMvp, 1, GL_FALSE, &mvp[0][0]);
        glUniformMatrix4fv(program_.uModel, 1, GL_FALSE, &q.item->localToWorld[0][0]);
        glUniform4f(program_.uColor, c.r, c.g, c.b, c.a);
        if (tex.flipY) st = {st.x, -st.y, st.z, 1.0f - st.w};
        glUniform4f(program_.uTexSt, st.x, st.y, st.z, st.w);
        // Bound right before the draw, because resolving the lookup texture may have left another
        // one on this unit.
        glBindTexture(GL_TEXTURE_2D, tex.id);
        glBindVertexArray(mesh->vao);
        // Each material draws the whole index buffer. A second opaque material therefore meets
        // equal depths, which GL_LEQUAL lets through, and ends up on top of the first.
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
}

// Fits the rectangle, builds the filled part and draws it. Positions and uv both come from the
// same fractions fx, fy of the rectangle, so a partial fill uncovers part of the picture instead
// of squeezing it.
void GlRenderBackend::UiImage(const UiElement& e, const TextureBinding& texture) {
    const Bound tex = TextureFor(texture);
    Rect r = e.rect;
    if (e.preserveAspect && texture.id) {
        // The picture's shape, as large as fits, centred.
        const float aspect = tex.aspect * (e.uvRect.width / std::max(e.uvRect.height, 1e-6f));
        // A 200 x 100 rectangle with a square picture has shape 2 > 1, so the width becomes 100
        // and x moves in by 50. The shape counts uvRect too: half the width of a 2:1 picture is
        // square. An image without a texture keeps its full rectangle.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) / 2;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) / 2;
            r.height = h;
        }
    }
    const Rect& uv = e.uvRect;
    const float fill = std::clamp(e.fillAmount, 0.0f, 1.0f);
    scratch_.clear();
    auto at = [&](float fx, float fy, std::vector<Vertex>& out) {
        out.push_back({r.x + fx * r.width, r.y + fy * r.height, 0, 0, 0, 0, uv.x + fx * uv.width, uv.y + fy * uv.height,
                       1, 1, 1, 1});
    };
    // Takes every type but Filled, and a complete fill. With the empty fill returning below, the
    // partial branches see a fill strictly between 0 and 1.
    if (e.type != UiImageType::Filled || fill >= 1.0f) {
        PushQuad(scratch_, r.x, r.y, r.x + r.width, r.y + r.height, uv.x, uv.y, uv.x + uv.width, uv.y + uv.height);
    } else if (fill <= 0.0f) {
        return;
    } else if (e.fillMethod == UiFillMethod::Horizontal || e.fillMethod == UiFillMethod::Vertical) {
        // Origin 0: from the left (bottom); 1: from the right (top).
        float a0 = 0, a1 = fill;
        // A fill of 0.25 covers 0.75 to 1 from origin 1, and 0 to 0.25 from the other.
        if (e.fillOrigin == 1) a0 = 1 - fill, a1 = 1;
        const bool h = e.fillMethod == UiFillMethod::Horizontal;
        const float fx0 = h ? a0 : 0, fx1 = h ? a1 : 1, fy0 = h ? 0 : a0, fy1 = h ? 1 : a1;
        for (auto [fx, fy] : {std::pair{fx0, fy0}, {fx1, fy0}, {fx1, fy1}, {fx0, fy0}, {fx1, fy1}, {fx0, fy1}})
            at(fx, fy, scratch_);
    } else {
        // Radial: a fan around the centre (360), an edge's middle (180) or a corner (90), swept from the
        // origin's side, clockwise unless asked otherwise. Fan points lie on the rectangle's border.
        float cx = 0.5f, cy = 0.5f, start = 0, sweep = 360;
        // Clamped because it indexes the four-entry tables below.
        const int o = std::clamp(e.fillOrigin, 0, 3);
        if (e.fillMethod == UiFillMethod::Radial360) {
            // Angles are in degrees, 0 pointing right and rising counter-clockwise, so origin 0
            // starts at -90, straight down.
            start = -90.0f + 90.0f * static_cast<float>(o);  // bottom, right, top, left
        } else if (e.fillMethod == UiFillMethod::Radial180) {
            sweep = 180;
            const float centres[4][2] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
            cx = centres[o][0], cy = centres[o][1];
            // The start lies along the pivot's own edge: from the bottom middle it points left
            // (180) and sweeps over the top to 0; from the left middle it points up (90) and ends
            // at -90.
            start = 180.0f - 90.0f * static_cast<float>(o);
        } else {
            sweep = 90;
            const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // bottom-left, top-left, top-right, bottom-right
            cx = corners[o][0], cy = corners[o][1];
            // From the bottom-left corner the sweep starts upwards at 90 and ends to the right at
            // 0; from the top-left it runs from 0 down to -90.
            start = 90.0f - 90.0f * static_cast<float>(o);
        }
        float dir = -1;  // clockwise: the angle falls
        if (!e.fillClockwise) {
            // For the bottom half-circle the start moves from 180 to 0, and the angle then rises
            // back towards 180.
            start -= sweep;  // the other end of the same span, rising
            dir = 1;
        }
        // In the rectangle's own proportions, so the fill sweeps evenly over a non-square image.
        const int steps = std::max(2, static_cast<int>(std::ceil(96 * fill * sweep / 360)));
        // Follows a ray from the pivot to the border of the unit square; t is the shortest
        // distance to an edge it heads for. From the centre at 45 degrees dx = dy = 0.707, so t =
        // 0.707 and the ray ends in the corner (1, 1). The 1e-6 limits skip edges parallel to the
        // ray. They also absorb rounding: at 180 degrees dy is a tiny non-zero number, and for a
        // pivot on the bottom edge it would otherwise give t = 0 and collapse the point.
        auto border = [&](float degrees, float& fx, float& fy) {
            const float a = degrees * 3.14159265f / 180.0f;
            const float dx = std::cos(a), dy = std::sin(a);
            float t = 1e9f;
            if (dx > 1e-6f) t = std::min(t, (1 - cx) / dx);
            if (dx < -1e-6f) t = std::min(t, -cx / dx);
            if (dy > 1e-6f) t = std::min(t, (1 - cy) / dy);
            if (dy < -1e-6f) t = std::min(t, -cy / dy);
            fx = cx + dx * t;
            fy = cy + dy * t;
        };
        float px = 0, py = 0;
        border(start, px, py);
        for (int i = 1; i <= steps; ++i) {
            float nx = 0, ny = 0;
            // Each angle is computed from the start, not added to the last one, so rounding does
            // not build up and the final step ends at the exact fill.
            border(start + dir * sweep * fill * static_cast<float>(i) / static_cast<float>(steps), nx, ny);
            at(cx, cy, scratch_);
            at(px, py, scratch_);
            at(nx, ny, scratch_);
            px = nx, py = ny;
        }
    }
    DrawTriangles(scratch_, PixelProjection(screenW_, screenH_) * e.transform, kUiPass, e.color, tex);
}

void GlRenderBackend::UiText(const UiElement& e, const CameraPackets& draw) {
    if (!text_) {
        if (!textError_.empty()) Log::Warning("Rendering: UI text is not drawn: " + textError_);
        // Emptied so the warning comes once, not for every text of every frame.
        textError_.clear();
        return;
    }
    std::vector<GlyphQuad> glyphs;
    // Layout runs before the version check below, so glyphs it adds to the atlas are uploaded
    // before this text is drawn. A font size of zero or less becomes 14.
    text_->Layout(e.text, e.fontSize > 0 ? e.fontSize : 14, e.rect, e.alignment, glyphs);
    if (glyphs.empty()) return;
    if (!textAtlas_ || textAtlasVersion_ != text_->version()) {
        if (!textAtlas_) Gen(glGenTextures, textAtlas_);
        glBindTexture(GL_TEXTURE_2D, textAtlas_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TextLayout::kAtlasSize, TextLayout::kAtlasSize, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, text_->atlas().data());
        Sampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
        textAtlasVersion_ = text_->version();
    }
    scratch_.clear();
    for (const auto& g : glyphs) PushQuad(scratch_, g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1);
    Mat4 projection = PixelProjection(screenW_, screenH_) * e.transform;
    // World text lies at its point's depth, tested against what the camera drew, so a model in front
    // hides it; the glyphs write no depth of their own.
    const Vec4 clip = e.inWorld ? draw.projection * draw.view * Vec4(e.worldPosition, 1.0f) : Vec4(0, 0, 0, 1);
    // A positive w means the point is in front of the camera, and |z| <= w that it lies between
    // the near and far planes. Outside that range the text is drawn without a depth test.
    const bool tested = e.inWorld && clip.w > 0 && std::abs(clip.z) <= clip.w;
    if (tested) {
        // Overwrites the z translation with the point's depth after the perspective divide: clip.z
        // 4 and clip.w 5 give 0.8.
        projection[3][2] = clip.z / clip.w;
        glEnable(GL_DEPTH_TEST);
    }
    DrawTriangles(scratch_, projection, kUiPass, e.color, {textAtlas_, false, 1});
    // The other elements expect the test to be off, as DrawUi set it.
    if (tested) glDisable(GL_DEPTH_TEST);
}

// Draws the UI items in packet order, so later ones cover earlier ones. Masks form a stack of
// pixel rectangles: each begin pushes, each end pops, and the top entry is the current scissor.
void GlRenderBackend::DrawUi(const CameraPackets& draw) {
    // UI rectangles are in the target's pixels: draw over the whole target, clipped only by masks.
    screenW_ = draw.targetWidth;
    screenH_ = draw.targetHeight;
    glViewport(0, 0, draw.targetWidth, draw.targetHeight);
    glDisable(GL_DEPTH_TEST);
    std::vector<RectInt> masks;
    auto clip = [&] {
        if (masks.empty()) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        const RectInt& m = masks.back();
        glEnable(GL_SCISSOR_TEST);
        glScissor(m.x, m.y, m.width, m.height);
    };
    glDisable(GL_SCISSOR_TEST);
    for (const ItemPacket& item : draw.items) {
        if (!item.ui) continue;
        switch (item.kind) {
            case DrawKind::UiImage:
            case DrawKind::UiRawImage:
                UiImage(*item.ui, item.texture);
                break;
            case DrawKind::UiText:
                UiText(*item.ui, draw);
                break;
            case DrawKind::UiMaskBegin: {
                const Rect& r = item.ui->rect;
                // Rounds outwards so partly covered pixels stay visible: x = 10.5 with width 20
                // gives left 10, right 31 and a width of 21.
                RectInt m{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                          static_cast<int>(std::ceil(r.x + r.width) - std::floor(r.x)),
                          static_cast<int>(std::ceil(r.y + r.height) - std::floor(r.y))};
                if (!masks.empty()) {  // nested masks clip to both
                    const RectInt& o = masks.back();
                    const int x0 = std::max(m.x, o.x), y0 = std::max(m.y, o.y);
                    const int x1 = std::min(m.x + m.width, o.x + o.width), y1 = std::min(m.y + m.height, o.y + o.height);
                    // Keeps the overlap: 0..100 with 50..150 leaves 50..100. Masks that do not
                    // meet get size 0, which hides everything inside; a negative size would be a
                    // GL error and leave the former scissor in place.
                    m = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
                }
                masks.push_back(m);
                clip();
                break;
            }
            case DrawKind::UiMaskEnd:
                // An end without a begin is ignored.
                if (!masks.empty()) masks.pop_back();
                clip();
                break;
            default:
                break;
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
}

// The screen size is kept for ReadPixels, which may need a screen target before a camera has
// drawn. While inFrame_ is set, DrawCamera leaves the fence to EndFrame.
void GlRenderBackend::BeginFrame(const FrameInfo& frame) {
    frameScreenW_ = frame.screenWidth;
    frameScreenH_ = frame.screenHeight;
    inFrame_ = true;
}

void GlRenderBackend::EndFrame() {
    inFrame_ = false;
    if (!context_->MakeCurrent()) return;
    FenceFrame();
}

// Sets a fence behind this frame's commands, waits for the fence of the call before, then keeps
// the new one. At the end of frame 5 it waits for frame 4, so only frame 5 can still be in work
// while frame 6 is built.
void GlRenderBackend::FenceFrame() {
    // The driver may run behind the calls it was given (llvmpipe queues whole frames, with their copies of
    // every upload, as long as nobody waits). One frame may be drawn while the next is built; the frame
    // before that must be done.
#ifdef __EMSCRIPTEN__
    // WebGL may not block on a fence (its longest wait is none): the browser paces the page's frames itself.
    return;
#endif
    const GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // live_ goes up for each fence made and down for each one deleted, here and in DropFences, so
    // the two must stay paired.
    if (fence) ++live_;
    if (previousFence_) {
        constexpr GLuint64 kSecond = 1000000000ull;
        GLenum waited;
        do {
            // The flush bit sends the fence itself to the driver; an unsent one might never be
            // signalled. The limit is in nanoseconds, and running out of it merely starts another
            // wait, while success or failure ends the loop.
            waited = glClientWaitSync(previousFence_, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
        } while (waited == GL_TIMEOUT_EXPIRED);
        if (waited == GL_WAIT_FAILED) Log::Error("Rendering: waiting for a frame failed with " + GlErrorText(glGetError()));
        glDeleteSync(previousFence_);
        --live_;
    }
    // May be null when no fence could be made; the next call then has nothing to wait for.
    previousFence_ = fence;
}

void GlRenderBackend::DropFences() {
    if (!previousFence_) return;
    glDeleteSync(previousFence_);
    previousFence_ = nullptr;
    --live_;
}

// Sets the GL state it relies on afresh, so it does not depend on what an earlier camera or upload
// left behind.
void GlRenderBackend::DrawCamera(const CameraPackets& draw) {
    if (!context_->MakeCurrent()) {
        Log::Error("Rendering: the OpenGL ES context cannot be made current; nothing is drawn");
        return;
    }
    // Has to come before the viewport and scissor, because building a target changes both.
    Target* target = TargetFor(draw.target, draw.targetWidth, draw.targetHeight, draw.targetDepthBits);
    if (!target) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    const RectInt& r = draw.pixelRect;
    glViewport(r.x, r.y, r.width, r.height);
    // glClear ignores the viewport but obeys the scissor, so this keeps the clear inside the
    // camera's rectangle and other cameras' pictures on the same target intact.
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width, r.height);
    // The write masks apply to clears too: with depth writes still off after a transparent draw,
    // the old depth would survive.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    switch (draw.clearFlags) {
        // Skybox is cleared to the plain background colour, just like SolidColor.
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: {
            const Color& c = draw.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    glUseProgram(program_.id());
    glUniform1i(program_.uTex, 0);
    glUniform1i(program_.uLookup, kLookupUnit);
    glUniform1f(program_.uTime, draw.time);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    for (const ItemPacket& item : draw.items)
        if (item.kind == DrawKind::CameraBackground) DrawBackground(item, r);
    DrawWorld(draw);
    DrawUi(draw);
    // Opened again because Resize clears new targets without setting the masks itself.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    // Reading the error also takes it away, so it is not blamed on the next camera.
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        Log::Error("Rendering: camera \"" + (draw.camera.empty() ? std::string("?") : std::string(draw.camera)) +
                   "\" drew with " + GlErrorText(e));
    // A camera drawn on its own, outside a frame (a capture's single render), is bounded like a frame.
    if (!inFrame_) FenceFrame();
}

// Copies a rectangle of a render texture, or of the screen when `source` is null, with the bottom
// row first as GL delivers it. When the context, target or rectangle is refused, `out` is left as
// it was.
bool GlRenderBackend::ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<Color32>& out) {
    if (!context_->MakeCurrent()) return false;
    Target* t = nullptr;
    if (source) {
        auto it = targets_.find(source->InstanceId());
        // A render texture without a target gets a new one, so the read gives transparent black
        // instead of failing.
        if (it == targets_.end()) t = TargetFor(source->InstanceId(), source->width(), source->height(), source->depth());
        else t = &it->second;
    } else {
        // A screen no camera has drawn on yet is black, as on a device.
        t = screen_.fbo ? &screen_ : TargetFor(0, frameScreenW_, frameScreenH_, 24);
    }
    // A rectangle that reaches outside is refused whole, not cropped: x = 95 with width 10 fails
    // on a target 100 wide.
    if (!t || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.width > t->width ||
        rect.y + rect.height > t->height)
        return false;
    out.resize(static_cast<std::size_t>(rect.width) * rect.height);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Color32 holds r, g, b, a as four bytes, the layout GL writes here, so the pixels need no
    // conversion.
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return glGetError() == GL_NO_ERROR;
}

// False until the screen target exists. The whole target is stretched to the whole drawable, so
// their shapes should match for an undistorted picture. Buffers are not swapped here.
bool GlRenderBackend::ShowScreen(int drawableWidth, int drawableHeight) {
    if (!context_->MakeCurrent() || !screen_.fbo || drawableWidth <= 0 || drawableHeight <= 0) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screen_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit obeys the scissor test too; DrawCamera ends with it off, so the full window is
    // written.
    glBlitFramebuffer(0, 0, screen_.width, screen_.height, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace arbook::gl
