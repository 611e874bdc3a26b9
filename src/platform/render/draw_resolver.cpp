/*
 * Flattens one camera's draw items into packets of ids, numbers and views. Resolve walks the items
 * in their given order: a mesh or particle item appends its materials to one list shared by the
 * whole camera and records which slice is its own, while a background or UI item binds a single
 * texture. ResolveMaterial copies shader state and uniforms from a cache kept in the material, and
 * Bind describes the textures on each call.
 */
#include "platform/render/draw_resolver.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/external_texture.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "platform/render/shader_programs.h"
#include "platform/render/webcam_texture.h"

namespace arbook {

namespace {

// The view points at the name held by the object, so nothing is copied; a null component, or one
// without an object, gives an empty view.
std::string_view NameOf(const Component* c) {
    return c && c->gameObject() ? std::string_view(c->gameObject()->name) : std::string_view();
}

}  // namespace

// Fields that no case sets keep their defaults, so a render texture has neither pixels nor picture
// and a backend finds it by id.
TextureBinding DrawResolver::Bind(Texture* texture) {
    TextureBinding b;
    if (!texture || !texture->IsAlive()) return b;
    b.id = texture->InstanceId();
    b.kind = texture->kind();
    b.width = texture->width();
    b.height = texture->height();
    b.filter = texture->filterMode;
    b.wrap = texture->wrapMode;
    b.version = texture->contentVersion();
    switch (b.kind) {
        case TextureKind::Texture2D: {
            const auto& t2 = static_cast<const Texture2D&>(*texture);
            b.mipmaps = t2.mipChain();
            // A 4 x 2 texture must hold exactly 8 pixels to be handed over. The cast makes the
            // product a size_t, so large sizes are not multiplied as int.
            if (t2.width() > 0 && t2.pixels().size() == static_cast<std::size_t>(t2.width()) * t2.height())
                b.pixels = t2.pixels().data();
            break;
        }
        case TextureKind::External:
            b.picture = static_cast<const ExternalTexture&>(*texture).pixels().get();
            break;
        case TextureKind::Camera:
            b.picture = static_cast<WebCamTexture&>(*texture).CurrentFrame().pixels.get();
            break;
        case TextureKind::RenderTexture:
        case TextureKind::None:
            break;
    }
    return b;
}

// Both branches assign every field except `item`, which the caller sets, because the packet may
// still hold an earlier frame's values.
void DrawResolver::ResolveMaterial(const Material* m, DrawKind kind, MaterialPacket& p) {
    if (!m) {
        p.uniforms = {};
        p.textures = {};
        p.material = 0;
        p.materialName = {};
        p.shaderName = {};
        p.shader = kNoShader;
        p.state = {Shading::VertexColor, Blend::Alpha, true, false, true, true};
    } else {
        p.material = m->InstanceId();
        p.materialName = m->name;
        const Shader* shader = m->shader ? m->shader.get() : nullptr;
        p.shaderName = shader ? std::string_view(shader->name) : std::string_view();
        // The material's own values are read again only when it (or its shader) changed; the textures'
        // contents are bound afresh every time.
        Material::DrawCache& c = m->drawCache_;
        if (c.version != m->version() || c.shader != shader) {
            c.version = m->version();
            c.shader = shader;
            c.id = ShaderPrograms::Find(p.shaderName);
            ShaderPrograms::StateOf(c.id, *m, c.state);
            // Back to the slot defaults, so nothing of the former shader stays in a slot the steps
            // below leave alone.
            c.uniforms = {};
            Vec4& color = c.uniforms[UniformSlot::Color];
            if (c.state.tinted && m->HasProperty(Material::kColor)) {
                const Color tint = m->color();
                color = {tint.r, tint.g, tint.b, tint.a};
            }
            // Multiplied, not replaced: a tint alpha of 0.5 with an _Alpha of 0.5 gives 0.25, and
            // an untinted material ends up with _Alpha itself.
            if (m->HasProperty("_Alpha")) color.w *= m->GetFloat("_Alpha");  // the opacity of masks and fades
            const Vec2 scale = m->mainTextureScale(), offset = m->mainTextureOffset();
            c.uniforms[UniformSlot::TexSt] = {scale.x, scale.y, offset.x, offset.y};
            Ref<Texture> main = m->mainTexture();
            if (!main && m->HasProperty("_Main")) main = m->GetTexture("_Main");
            c.main = main.get();
            c.lookup = c.state.shading == Shading::LookupLit ? m->GetTexture("_LookupTex").get() : nullptr;
            // The filler runs last, when tint, opacity and texture transform are already in their
            // slots.
            if (const auto fill = ShaderPrograms::FillerOf(c.id)) fill(*m, c.uniforms);
        }
        p.shader = c.id;
        p.state = c.state;
        p.uniforms = c.uniforms;
        p.textures[static_cast<std::size_t>(TextureUnit::Main)] = Bind(c.main);
        p.textures[static_cast<std::size_t>(TextureUnit::Lookup)] = c.lookup ? Bind(c.lookup) : TextureBinding{};
    }
    // These changes touch the packet's copy only, so a mesh with the same material still gets the
    // cached state.
    if (kind == DrawKind::Particles) {
        // Particles are always see-through sprites; a mesh shader's opaque state would hide what is behind.
        p.state.transparent = true;
        p.state.depthWrite = false;
        // Additive stays additive; only a shader without blending is switched to alpha.
        if (p.state.blend == Blend::None) p.state.blend = Blend::Alpha;
        // Error is kept, so particles whose shader has no program still show its flat colour.
        if (p.state.shading != Shading::Error) p.state.shading = Shading::VertexColor;
    }
}

void DrawResolver::Resolve(const CameraDraw& draw, CameraPackets& out) {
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
    // Every field of a kept packet is written anew: the storage is reused as it stands, without clearing.
    out.items.resize(draw.items.size());
    // Counts the material packets in use, which may be fewer than the list holds.
    std::size_t materials = 0;
    for (std::size_t i = 0; i < draw.items.size(); ++i) {
        const DrawItem& item = draw.items[i];
        ItemPacket& p = out.items[i];
        p.kind = item.kind;
        p.object = NameOf(item.source.get());
        p.localToWorld = item.localToWorld;
        p.sortingOrder = item.sortingOrder;
        p.particles = item.particles;
        p.ui = nullptr;
        p.firstMaterial = static_cast<std::uint32_t>(materials);
        if (item.mesh) {
            const Mesh& m = *item.mesh;
            p.mesh = {m.InstanceId(), m.version(), m.bounds(), m.vertices(), m.normals(), m.uv(), m.triangles()};
        } else {
            p.mesh = {};
        }
        switch (item.kind) {
            case DrawKind::Mesh:
            case DrawKind::Particles: {
                p.texture = {};
                auto add = [&](const Material* m) {
                    // The list grows only when every kept packet is taken. The reference below
                    // comes after the growth, which may move the packets.
                    if (materials == out.materials.size()) out.materials.emplace_back();
                    MaterialPacket& mp = out.materials[materials++];
                    mp.item = static_cast<std::uint32_t>(i);
                    ResolveMaterial(m, item.kind, mp);
                };
                if (item.materials.empty()) add(item.kind == DrawKind::Mesh ? Material::Default().get() : nullptr);
                // A null entry still gets a packet, of no material, so the count matches the
                // item's list.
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
        // A mesh of two materials, a background and a mesh of one give firstMaterial 0, 2, 2 and
        // counts 2, 0, 1.
        p.materialCount = static_cast<std::uint32_t>(materials) - p.firstMaterial;
    }
    // Cuts off packets left from an earlier call with more materials.
    out.materials.resize(materials);
}

}  // namespace arbook
