#pragma once
// What the rendering backend has been told about resources, by instance id. The render step calls Use for
// every mesh, texture and shader a draw needs: the backend hears Created the first time, Changed when the
// contents changed since (once per frame at most, however often they changed). A resource that goes away
// calls Destroyed from its destructor; the backend hears it once, and only for ids it was told about.
// One destroyed while references to it remain is dead: ReportDead tells the backend so, once.
#include "platform/render/render_backend.h"

namespace arbook {

class Material;

class RenderResources {
public:
    static void Use(RenderBackend& backend, const Mesh& mesh);
    static void Use(RenderBackend& backend, const Texture& texture);
    static void Use(RenderBackend& backend, const Shader& shader);
    // The material's shader and textures.
    static void Use(RenderBackend& backend, const Material& material);
    // The backend was told of it by the resource itself (render textures on Create).
    static void Announced(ResourceKind kind, const Object& resource);
    // The backend hears ResourceDead for every resource it was told of that died since the last call (the
    // render step calls it for a backend that keeps copies, before each camera's draw and at the end of the
    // frame).
    static void ReportDead(RenderBackend& backend);
    // A resource object is gone.
    static void Destroyed(ResourceKind kind, ResourceId id);
    // Whether the backend was told about the id (and not of its end).
    static bool Known(ResourceId id);
    // Forget everything (a new backend, an engine reset).
    static void Forget();
};

}  // namespace arbook
