/*
 * Keeps one table, keyed by instance id, of the resources the backend has been told about, and
 * turns repeated uses into as few backend calls as possible. Use enters meshes, textures and
 * shaders through Track, while render textures come in through Announced. An entry stays when
 * ReportDead marks it dead, and leaves through Destroyed or Forget. Destructors can run while the
 * process's statics go, so the functions they reach test gTableGone before touching the table.
 */
#include "platform/render/render_resources.h"

#include <unordered_map>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/rendering.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace arbook {

namespace {

struct Entry {
    ResourceKind kind;
    unsigned version;
    // Weak, so that being listed here never keeps a resource alive.
    std::weak_ptr<const Object> owner;
    const Object* object = nullptr;  // read only while `owner` has not expired
    bool dead = false;               // reported dead
};

// Trivially destructible flag: resources freed while the process's statics go must not reach a gone table.
bool gTableGone = false;

// The flag is a plain bool outside the table, so it can still be read after the table's destructor
// has set it.
struct Table {
    std::unordered_map<ResourceId, Entry> known;
    ~Table() { gTableGone = true; }
};

Table& T() {
    // The backend is made first, so it is gone only after the table (statics go in reverse order).
    static RenderBackend& backend = Rendering::Backend();
    (void)backend;
    static Table table;
    return table;
}

// Created the first time, Changed when the version moved on since the last call.
template <class Created, class Changed>
void Track(const Object& o, ResourceKind kind, unsigned version, Created created, Changed changed) {
    // Example: a mesh first used at version 3 gives Created, a second use at 3 gives nothing, and
    // a use at 5 gives one Changed, although version 4 was never reported.
    auto& known = T().known;
    const ResourceId id = o.InstanceId();
    auto it = known.find(id);
    if (it == known.end()) {
        // The entry goes in before the callback, so Known(id) is already true while the backend
        // handles Created.
        known.emplace(id, Entry{kind, version, o.weak_from_this(), &o});
        created();
        return;
    }
    if (it->second.version != version) {
        // Stored before the callback, so the iterator is not needed after the backend has run.
        it->second.version = version;
        changed();
    }
}

}  // namespace

void RenderResources::Use(RenderBackend& backend, const Mesh& mesh) {
    Track(mesh, ResourceKind::Mesh, mesh.version(), [&] { backend.MeshCreated(mesh); },
          [&] { backend.MeshChanged(mesh); });
}

void RenderResources::Use(RenderBackend& backend, const Texture& texture) {
    // Render textures are announced by Create/Release; the others by content.
    if (texture.kind() == TextureKind::RenderTexture) return;
    Track(texture, ResourceKind::Texture, texture.contentVersion(),
          [&] { backend.TextureCreated(texture); }, [&] { backend.TextureChanged(texture); });
}

void RenderResources::Use(RenderBackend& backend, const Shader& shader) {
    Track(shader, ResourceKind::Shader, 0, [&] { backend.ShaderCreated(shader); },
          [&] { backend.ShaderChanged(shader); });
}

void RenderResources::Use(RenderBackend& backend, const Material& material) {
    if (material.shader) Use(backend, *material.shader);
    material.ForEachTexture([&](Texture& t) {
        // Refresh comes first, so that a content version it moves on is seen by the Use right
        // after it and not one draw later.
        t.Refresh();
        Use(backend, t);
    });
}

// Makes the table entry and nothing else: the caller tells the backend itself. For an id already
// present emplace does nothing, so a render texture that is released and created again keeps its
// first entry. The version stays 0 because Use returns early for render textures.
void RenderResources::Announced(ResourceKind kind, const Object& resource) {
    if (!gTableGone) T().known.emplace(resource.InstanceId(), Entry{kind, 0, resource.weak_from_this(), &resource});
}

// A resource counts as dead when its owner has expired or when the object still exists but is no
// longer alive. The owner is tested first, since the raw pointer may be read only while it holds.
// The entry stays in the table, marked, so that Destroyed can still be passed on later.
void RenderResources::ReportDead(RenderBackend& backend) {
    if (gTableGone) return;
    for (auto& [id, e] : T().known) {
        if (e.dead) continue;
        // Resources are released on the main thread only (their destructors edit this table): no lock needed.
        if (!e.owner.expired() && e.object->IsAlive()) continue;
        e.dead = true;
        backend.ResourceDead(e.kind, id);
    }
}

// Takes an id and not the object, because it is called from destructors. An id that is not in the
// table is dropped silently: a mesh that was never drawn ends without a backend call. The entry is
// erased before the backend is told, so a second call for the same id does nothing.
void RenderResources::Destroyed(ResourceKind kind, ResourceId id) {
    if (gTableGone) return;
    auto& known = T().known;
    auto it = known.find(id);
    if (it == known.end()) return;
    known.erase(it);
    RenderBackend& backend = Rendering::Backend();
    switch (kind) {
        case ResourceKind::Mesh: backend.MeshDestroyed(id); break;
        case ResourceKind::Texture: backend.TextureDestroyed(id); break;
        case ResourceKind::RenderTexture: backend.RenderTextureDestroyed(id); break;
        case ResourceKind::Shader: backend.ShaderDestroyed(id); break;
    }
}

bool RenderResources::Known(ResourceId id) { return !gTableGone && T().known.count(id) > 0; }

// The backend is not told. The next Use of a resource counts as its first and gives Created again,
// and a resource destroyed before that goes unreported.
void RenderResources::Forget() {
    if (!gTableGone) T().known.clear();
}

const char* ResourceKindName(ResourceKind kind) {
    switch (kind) {
        case ResourceKind::Mesh: return "mesh";
        case ResourceKind::Texture: return "texture";
        case ResourceKind::RenderTexture: return "render texture";
        case ResourceKind::Shader: return "shader";
    }
    return "?";
}

const char* DrawKindName(DrawKind kind) {
    switch (kind) {
        case DrawKind::Mesh: return "mesh";
        case DrawKind::Particles: return "particles";
        case DrawKind::CameraBackground: return "camera background";
        case DrawKind::UiImage: return "image";
        case DrawKind::UiRawImage: return "raw image";
        case DrawKind::UiText: return "text";
        case DrawKind::UiMaskBegin: return "mask begin";
        case DrawKind::UiMaskEnd: return "mask end";
    }
    return "?";
}

// Meshes and particles share stage 2, so the stage alone does not order them against each other.
// The UI kinds, mask begin and end included, take the default, and so would a new kind without a
// case of its own.
int DrawStage(DrawKind kind) {
    switch (kind) {
        case DrawKind::CameraBackground: return 1;
        case DrawKind::Mesh:
        case DrawKind::Particles: return 2;
        default: return 3;
    }
}

}  // namespace arbook
