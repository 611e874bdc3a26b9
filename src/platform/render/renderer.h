#pragma once
// Renderers and mesh filters.
// Renderer::sharedMaterials are the materials as assigned (shared with everything else that uses them);
// material()/materials() give this renderer its own copies, made on first access, so that changing them
// changes nothing else. Assigning a shared material afterwards makes the next material() copy again.
// Only renderers that are enabled and on active objects are drawn.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/bounds.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace arbook {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Behaviour {
public:
    std::vector<Ref<Material>> sharedMaterials;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    int sortingOrder = 0;

    Ref<Material> sharedMaterial() const;
    void SetSharedMaterial(const Ref<Material>& m);
    // This renderer's own copy of its first material (a copy of the default one when it has none).
    Ref<Material> material();
    // Use m as this renderer's own material, without copying it.
    void SetMaterial(const Ref<Material>& m);
    // Own copies of every material.
    std::vector<Ref<Material>> materials();

    // The mesh drawn, if the renderer draws one (renderers of other kinds may draw without).
    // The render step asks while walking Enabled(): it must not enable or disable renderers.
    virtual Ref<Mesh> DrawnMesh() const { return {}; }
    // Whether it draws nothing without a mesh (a mesh renderer).
    virtual bool NeedsMesh() const { return false; }
    // World-space box of what is drawn (a point at the object's position without a mesh).
    Bounds bounds() const;

    // Renderers enabled on active objects, in the order they became so.
    static const std::vector<Renderer*>& Enabled();
    // Forget the list (test fixtures).
    static void ResetStatics();

    void OnEnable() override;
    void OnDisable() override;
    ~Renderer() override;

private:
    void Unlist();
    std::vector<Ref<Material>> own_;  // own copies by slot (empty refs where none was made)
    bool listed_ = false;
};

class MeshFilter : public Component {
public:
    Ref<Mesh> sharedMesh;
    // This filter's own copy of its mesh, made on first access (an empty mesh when it has none).
    Ref<Mesh> mesh();
    void SetMesh(const Ref<Mesh>& m);

private:
    Ref<Mesh> own_;
};

class MeshRenderer : public Renderer {
public:
    Ref<Mesh> DrawnMesh() const override;
    bool NeedsMesh() const override { return true; }

private:
    // The object's mesh filter as last found: asked for by every camera every frame, and a component never
    // moves to another object. Looked up again once it dies (or while there is none).
    mutable std::weak_ptr<Object> filterOwner_;
    mutable const MeshFilter* filter_ = nullptr;
};

// A new object with a mesh filter holding the primitive's mesh and a mesh renderer with the default
// material. Other folders may add to it (a collider) through the hook.
Ref<GameObject> CreatePrimitive(PrimitiveType type, const std::string& name = "");
void SetPrimitiveHook(std::function<void(GameObject&, PrimitiveType)> hook);

}  // namespace arbook
