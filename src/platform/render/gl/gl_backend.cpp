#include "platform/render/gl/gl_backend.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/device/webcam_texture.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace arbook::gl {

namespace {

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
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Additive:
            // Light added; the target's alpha is kept as it was.
            glEnable(GL_BLEND);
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

struct Queued {
    const DrawItem* item;
    const Material* material;
    Pass pass;
    float depth;  // view-space distance of the box centre
    int sortingOrder;
};

}  // namespace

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
    glGenTextures(1, &b->white_);
    glBindTexture(GL_TEXTURE_2D, b->white_);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "the OpenGL ES context fails its first texture: " + GlErrorText(e);
        return nullptr;
    }
    return b;
}

GlRenderBackend::~GlRenderBackend() {
    if (!context_) return;
    context_->MakeCurrent();
    Reset();
    FreeTarget(screen_);
    if (white_) glDeleteTextures(1, &white_);
    program_.Destroy();
}

void GlRenderBackend::Reset() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes_.clear();
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    textures_.clear();
    for (auto& [id, t] : targets_) FreeTarget(t);
    targets_.clear();
    warned_.clear();
}

void GlRenderBackend::Collect() {
    auto dead = [](const std::weak_ptr<Object>& w) {
        auto o = w.lock();
        return !o || !o->IsAlive();
    };
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (!dead(it->second.owner)) {
            ++it;
            continue;
        }
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes_.erase(it);
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (!dead(it->second.owner)) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.id);
        it = textures_.erase(it);
    }
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (!dead(it->second.owner)) {
            ++it;
            continue;
        }
        FreeTarget(it->second);
        it = targets_.erase(it);
    }
}

void GlRenderBackend::FreeTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t.fbo = t.color = t.depth = 0;
    t.width = t.height = 0;
}

bool GlRenderBackend::Resize(Target& t, int width, int height, bool colorTexture) {
    (void)colorTexture;
    if (t.fbo && t.width == width && t.height == height) return true;
    FreeTarget(t);
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Rendering: a " + std::to_string(width) + " x " + std::to_string(height) +
                   " target is incomplete (" + GlErrorText(status) + ")");
        FreeTarget(t);
        return false;
    }
    // A new target starts clear, as a new render texture does.
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

GlRenderBackend::Target* GlRenderBackend::TargetFor(RenderTexture* rt, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    if (!rt) return Resize(screen_, width, height, false) ? &screen_ : nullptr;
    Target& t = targets_[rt->InstanceId()];
    t.owner = rt->weak_from_this();
    return Resize(t, width, height, true) ? &t : nullptr;
}

void GlRenderBackend::RenderTextureCreated(RenderTexture& texture) {
    if (!context_->MakeCurrent()) return;
    TargetFor(&texture, texture.width(), texture.height());
}

void GlRenderBackend::RenderTextureReleased(RenderTexture& texture) {
    auto it = targets_.find(texture.InstanceId());
    if (it == targets_.end()) return;
    FreeTarget(it->second);
    targets_.erase(it);
}

void GlRenderBackend::TextureApplied(Texture2D& texture) {
    // Uploaded when next drawn: Apply is often called several times before a frame.
    (void)texture;
}

GlRenderBackend::GpuMesh* GlRenderBackend::MeshFor(const Mesh& mesh) {
    GpuMesh& g = meshes_[mesh.InstanceId()];
    if (g.vao && g.version == mesh.version()) return g.indexCount > 0 ? &g : nullptr;
    g.owner = const_cast<Mesh&>(mesh).weak_from_this();
    g.version = mesh.version();
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    // Interleaved: position, normal, uv, colour (white).
    std::vector<float> data(v.size() * 12);
    for (std::size_t i = 0; i < v.size(); ++i) {
        float* d = &data[i * 12];
        d[0] = v[i].x, d[1] = v[i].y, d[2] = v[i].z;
        if (i < n.size()) d[3] = n[i].x, d[4] = n[i].y, d[5] = n[i].z;
        if (i < uv.size()) d[6] = uv[i].x, d[7] = uv[i].y;
        d[8] = d[9] = d[10] = d[11] = 1.0f;
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kAttrUv);
    glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    const auto& tris = mesh.triangles();
    std::vector<std::uint32_t> idx(tris.begin(), tris.end());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(idx.size());
    return g.indexCount > 0 ? &g : nullptr;
}

GLuint GlRenderBackend::TextureFor(const Texture* texture) {
    if (!texture || !texture->IsAlive()) return white_;
    if (auto* rt = dynamic_cast<const RenderTexture*>(texture)) {
        auto it = targets_.find(rt->InstanceId());
        return it != targets_.end() && it->second.color ? it->second.color : white_;
    }
    const std::vector<Color32>* pixels = nullptr;
    long version = 0;
    bool mipmaps = false;
    if (auto* t2 = dynamic_cast<const Texture2D*>(texture)) {
        pixels = &t2->pixels();
        version = t2->applyCount() + 1;  // pixels set at load count as applied
        mipmaps = t2->mipChain();
    } else if (auto* cam = dynamic_cast<const WebCamTexture*>(texture)) {
        auto* c = const_cast<WebCamTexture*>(cam);
        if (!c->isPlaying()) return white_;
        version = c->frameIndex() + 1;
        pixels = &c->GetPixels32();
    } else {
        return white_;
    }
    GpuTexture& g = textures_[texture->InstanceId()];
    if (g.id && g.version == version) return g.id;
    g.owner = const_cast<Texture*>(texture)->weak_from_this();
    const int w = texture->width(), h = texture->height();
    if (pixels->size() != static_cast<std::size_t>(w) * h || w <= 0) return white_;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
    const bool point = texture->filterMode == FilterMode::Point;
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
                            : (point ? GL_NEAREST : GL_LINEAR));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapOf(texture->wrapMode));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapOf(texture->wrapMode));
    g.version = version;
    g.mipmaps = mipmaps;
    return g.id;
}

void GlRenderBackend::WarnUnknownShader(const Material& m, const std::string& shaderName) {
    if (!warned_.insert({m.InstanceId(), shaderName}).second) return;
    Log::Warning("Rendering: material \"" + m.name + "\" names shader \"" + shaderName +
                 "\", which has no program here; it is drawn in the error colour");
}

void GlRenderBackend::DrawCamera(const CameraDraw& draw) {
    if (!context_->MakeCurrent()) {
        Log::Error("Rendering: the OpenGL ES context cannot be made current; nothing is drawn");
        return;
    }
    Collect();
    Target* target = TargetFor(draw.target.get(), draw.targetWidth, draw.targetHeight);
    if (!target) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    const RectInt& r = draw.pixelRect;
    glViewport(r.x, r.y, r.width, r.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width, r.height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    switch (draw.clearFlags) {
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

    std::vector<Queued> queue;
    queue.reserve(draw.items.size());
    for (const DrawItem& item : draw.items) {
        if (!item.mesh) continue;
        const Vec3 centre = item.mesh->bounds().Transformed(item.localToWorld).center;
        const float depth = (draw.view * Vec4(centre, 1.0f)).z;
        const int order = item.renderer ? item.renderer->sortingOrder : 0;
        std::vector<Ref<Material>> mats = item.materials;
        if (mats.empty()) mats.push_back(Material::Default());
        for (const auto& m : mats) {
            Queued q{&item, m ? m.get() : Material::Default().get(), {}, depth, order};
            const std::string shaderName = q.material->shader ? q.material->shader->name : "";
            if (!PassForShader(shaderName, *q.material, q.pass)) {
                WarnUnknownShader(*q.material, shaderName.empty() ? "(none)" : shaderName);
                q.pass = Pass{};
            }
            queue.push_back(q);
        }
    }
    std::stable_sort(queue.begin(), queue.end(), [](const Queued& a, const Queued& b) {
        if (a.pass.transparent != b.pass.transparent) return !a.pass.transparent;
        if (!a.pass.transparent) return a.depth < b.depth;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth > b.depth;
    });

    glUseProgram(program_.id());
    glUniform1i(program_.uTex, 0);
    glUniform1f(program_.uTime, Time::time);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    const Mat4 viewProjection = draw.projection * draw.view;
    for (const Queued& q : queue) {
        GpuMesh* mesh = MeshFor(*q.item->mesh);
        if (!mesh) continue;
        const Material& m = *q.material;
        const Pass& p = q.pass;
        ApplyBlend(p.blend);
        glDepthMask(p.depthWrite ? GL_TRUE : GL_FALSE);
        const GLboolean cw = p.colorWrite ? GL_TRUE : GL_FALSE;
        glColorMask(cw, cw, cw, cw);
        const Mat4 mvp = viewProjection * q.item->localToWorld;
        glUniformMatrix4fv(program_.uMvp, 1, GL_FALSE, &mvp[0][0]);
        glUniformMatrix4fv(program_.uModel, 1, GL_FALSE, &q.item->localToWorld[0][0]);
        glUniform1i(program_.uMode, static_cast<int>(p.mode));
        Color c = p.tinted && m.HasProperty(Material::kColor) ? m.color() : Color{1, 1, 1, 1};
        if (m.HasProperty("_Alpha")) c.a *= m.GetFloat("_Alpha");  // the opacity of masks and fades
        glUniform4f(program_.uColor, c.r, c.g, c.b, c.a);
        const Color c2 = m.GetColor("_Color2");
        glUniform4f(program_.uColor2, c2.r, c2.g, c2.b, c2.a);
        glUniform4f(program_.uParams, m.GetFloat("_Rim"), m.GetFloat("_FlowSpeed"), m.GetFloat("_Spots"),
                    m.GetFloat("_SingleColor"));
        const Vec2 scale = m.mainTextureScale(), offset = m.mainTextureOffset();
        glUniform4f(program_.uTexSt, scale.x, scale.y, offset.x, offset.y);
        glBindTexture(GL_TEXTURE_2D, TextureFor(m.mainTexture().get()));
        glBindVertexArray(mesh->vao);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        Log::Error("Rendering: camera \"" + (draw.camera ? draw.camera->gameObject()->name : std::string("?")) +
                   "\" drew with " + GlErrorText(e));
}

bool GlRenderBackend::ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<Color32>& out) {
    if (!context_->MakeCurrent()) return false;
    Target* t = nullptr;
    if (source) {
        auto it = targets_.find(source->InstanceId());
        if (it == targets_.end()) t = TargetFor(source, source->width(), source->height());
        else t = &it->second;
    } else {
        t = screen_.fbo ? &screen_ : nullptr;
    }
    if (!t || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.width > t->width ||
        rect.y + rect.height > t->height)
        return false;
    out.resize(static_cast<std::size_t>(rect.width) * rect.height);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return glGetError() == GL_NO_ERROR;
}

}  // namespace arbook::gl
