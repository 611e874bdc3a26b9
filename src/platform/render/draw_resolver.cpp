#include "platform/render/draw_resolver.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/external_texture.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/shader_programs.h"
#include "platform/render/webcam_texture.h"

namespace arbook {

namespace {

std::string_view NameOf(const Component* c) {
    return c && c->gameObject() ? std::string_view(c->gameObject()->name) : std::string_view();
}

}  // namespace

TextureBinding DrawResolver::Bind(Texture* texture) {
    TextureBinding b;
    if (!texture || !texture->IsAlive()) return b;
    b.id = texture->InstanceId();
    b.kind = texture->kind();
    b.width = texture->width();
    b.height = texture->height();
    b.filter = texture->filterMode;
    b.wrap = texture->wrapMode;
    switch (b.kind) {
        case TextureKind::Texture2D: {
            const auto& t2 = static_cast<const Texture2D&>(*texture);
            b.version = t2.contentVersion();
            b.mipmaps = t2.mipChain();
            if (t2.width() > 0 && t2.pixels().size() == static_cast<std::size_t>(t2.width()) * t2.height())
                b.pixels = t2.pixels().data();
            break;
        }
        case TextureKind::External:
            b.picture = static_cast<const ExternalTexture&>(*texture).pixels();
            break;
        case TextureKind::Camera:
            b.picture = static_cast<WebCamTexture&>(*texture).CurrentFrame().pixels;
            break;
        case TextureKind::RenderTexture:
        case TextureKind::None:
            break;
    }
    return b;
}

void DrawResolver::ResolveMaterial(const Material* m, DrawKind kind, MaterialPacket& p) {
    p.uniforms = {};
    p.textures = {};
    if (!m) {
        p.material = 0;
        p.materialName = {};
        p.shaderName = {};
        p.shader = kNoShader;
        p.state = {Shading::VertexColor, Blend::Alpha, true, false, true, true};
    } else {
        p.material = m->InstanceId();
        p.materialName = m->name;
        p.shaderName = m->shader ? std::string_view(m->shader->name) : std::string_view();
        p.shader = ShaderPrograms::Find(p.shaderName);
        ShaderPrograms::StateOf(p.shader, *m, p.state);
        Vec4& color = p.uniforms[UniformSlot::Color];
        if (p.state.tinted && m->HasProperty(Material::kColor)) {
            const Color c = m->color();
            color = {c.r, c.g, c.b, c.a};
        }
        if (m->HasProperty("_Alpha")) color.w *= m->GetFloat("_Alpha");  // the opacity of masks and fades
        const Vec2 scale = m->mainTextureScale(), offset = m->mainTextureOffset();
        p.uniforms[UniformSlot::TexSt] = {scale.x, scale.y, offset.x, offset.y};
        Ref<Texture> main = m->mainTexture();
        if (!main && m->HasProperty("_Main")) main = m->GetTexture("_Main");
        p.textures[static_cast<std::size_t>(TextureUnit::Main)] = Bind(main.get());
        if (p.state.shading == Shading::LookupLit)
            p.textures[static_cast<std::size_t>(TextureUnit::Lookup)] = Bind(m->GetTexture("_LookupTex").get());
        if (const auto fill = ShaderPrograms::FillerOf(p.shader)) fill(*m, p.uniforms);
    }
    if (kind == DrawKind::Particles) {
        // Particles are always see-through sprites; a mesh shader's opaque state would hide what is behind.
        p.state.transparent = true;
        p.state.depthWrite = false;
        if (p.state.blend == Blend::None) p.state.blend = Blend::Alpha;
        if (p.state.shading != Shading::Error) p.state.shading = Shading::VertexColor;
    }
}

void DrawResolver::Resolve(const CameraDraw& draw, CameraPackets& out) {
    out.items.clear();
    out.materials.clear();
    out.camera = NameOf(draw.camera.get());
    out.target = draw.target ? draw.target->InstanceId() : 0;
    out.targetDepthBits = draw.target ? draw.target->depth() : 24;
    out.targetPixels = draw.target ? &draw.target->colorBuffer() : nullptr;
    out.targetWidth = draw.targetWidth;
    out.targetHeight = draw.targetHeight;
    out.pixelRect = draw.pixelRect;
    out.clearFlags = draw.clearFlags;
    out.backgroundColor = draw.backgroundColor;
    out.view = draw.view;
    out.projection = draw.projection;
    out.time = static_cast<float>(Time::time);
    out.items.reserve(draw.items.size());
    for (const DrawItem& item : draw.items) {
        ItemPacket& p = out.items.emplace_back();
        p.kind = item.kind;
        p.object = NameOf(item.source.get());
        p.localToWorld = item.localToWorld;
        p.sortingOrder = item.renderer ? item.renderer->sortingOrder : item.sortingOrder;
        p.particles = item.particles;
        p.firstMaterial = static_cast<std::uint32_t>(out.materials.size());
        if (item.mesh) {
            const Mesh& m = *item.mesh;
            p.mesh = {m.InstanceId(), m.version(), m.vertices(), m.normals(), m.uv(), m.triangles()};
            p.center = m.bounds().Transformed(item.localToWorld).center;
        } else if (!item.particles.empty()) {
            for (const auto& q : item.particles) p.center += q.center;
            p.center /= static_cast<float>(item.particles.size());
        }
        switch (item.kind) {
            case DrawKind::Mesh:
            case DrawKind::Particles: {
                const auto index = static_cast<std::uint32_t>(out.items.size() - 1);
                auto add = [&](const Material* m) {
                    MaterialPacket& mp = out.materials.emplace_back();
                    mp.item = index;
                    ResolveMaterial(m, item.kind, mp);
                };
                if (item.materials.empty()) add(item.kind == DrawKind::Mesh ? Material::Default().get() : nullptr);
                for (const auto& m : item.materials) add(m ? m.get() : nullptr);
                break;
            }
            case DrawKind::CameraBackground:
                p.texture = Bind(item.texture.get());
                break;
            default:
                p.ui = &item.ui;
                p.texture = Bind(item.ui.texture.get());
                break;
        }
        p.materialCount = static_cast<std::uint32_t>(out.materials.size()) - p.firstMaterial;
    }
}

}  // namespace arbook
