/*
 * Creates, finds and removes generated child objects by name, along with the materials made for
 * them. The functions keep no state: the parent's child list is the only record of which parts
 * exist, and the caller holds the material references.
 */
#include "effects/star_parts.h"

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace arbook::star_parts {

Transform* Child(const Transform& parent, const std::string& name) {
    // Destroyed children can still be listed, so they are skipped; otherwise a lookup could return
    // an old part in place of its replacement of the same name.
    for (Transform* c : parent.children())
        if (c->IsAlive() && c->gameObject()->IsAlive() && c->gameObject()->name == name) return c;
    return nullptr;
}

void DestroyChild(const Transform& parent, const std::string& name) {
    if (Transform* c = Child(parent, name)) Destroy(c->gameObject());
}

void DestroyChildren(const Transform& parent) {
    // Iterates over a copy, so destroying children cannot disturb the loop.
    const auto children = parent.children();
    for (Transform* c : children)
        if (c->gameObject()->IsAlive()) Destroy(c->gameObject());
}

Transform* NewChild(Transform& parent, const std::string& name) {
    auto go = GameObject::Create(name, &parent);
    Transform* t = go->transform();
    t->SetLocalPosition(Vec3(0));
    t->SetLocalRotation(math::Identity());
    t->SetLocalScale(Vec3(1));
    return t;
}

Ref<GameObject> NewQuad(const std::string& name) {
    auto quad = CreatePrimitive(PrimitiveType::Quad, name);
    for (auto& collider : quad->GetComponents<Collider>()) Destroy(collider.get());
    return quad;
}

void ShareMaterial(GameObject& quad, const Ref<Material>& material, bool receiveShadows) {
    if (auto rend = quad.GetComponent<Renderer>()) {
        rend->shadowCastingMode = ShadowCastingMode::Off;
        rend->receiveShadows = receiveShadows;
        rend->SetSharedMaterial(material);
    }
}

// Alpha is scaled too and nothing is clamped: (1, 0.5, 0, 1) times 0.5 gives (0.5, 0.25, 0, 0.5).
Color Scaled(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a * f}; }

void DestroyMaterial(Ref<Material>& material) {
    if (material) Destroy(material);
    // Emptied so that a second call finds nothing to destroy.
    material = {};
}

void RemovePart(const Transform& parent, const std::string& name, Ref<Material>& material) {
    DestroyChild(parent, name);
    DestroyMaterial(material);
}

}  // namespace arbook::star_parts
