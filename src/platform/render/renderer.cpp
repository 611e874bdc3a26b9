/*
 * Tracks the enabled renderers and manages the difference between shared assets and a component's
 * own copies. Materials and meshes stay shared until material(), materials() or mesh() is called;
 * the copy then replaces the shared one in its slot, so drawing picks it up. CreatePrimitive
 * builds an object from these parts.
 */
#include "platform/render/renderer.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace arbook {

namespace {
// Holds raw pointers, so a renderer must take itself out before it goes: OnDisable and the
// destructor both do so through Unlist.
std::vector<Renderer*>& Listed() {
    static std::vector<Renderer*> listed;
    return listed;
}
std::function<void(GameObject&, PrimitiveType)>& PrimitiveHook() {
    static std::function<void(GameObject&, PrimitiveType)> hook;
    return hook;
}
// Copies the shared material, or the default one for an empty slot. "Wood" becomes "Wood
// (Instance)".
Ref<Material> InstanceOf(const Ref<Material>& shared) {
    auto copy = Material::New(shared ? *shared : *Material::Default());
    copy->name = (shared ? shared->name : std::string("Default-Material")) + " (Instance)";
    return copy;
}
}  // namespace

Ref<Material> Renderer::sharedMaterial() const { return sharedMaterials.empty() ? Ref<Material>() : sharedMaterials[0]; }

void Renderer::SetSharedMaterial(const Ref<Material>& m) {
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    sharedMaterials[0] = m;
}

// own_[0] remembers the copy made earlier. While the slot still holds it, the same copy is
// returned; once another material has been put in the slot, that one is copied afresh. The null
// test is needed because an empty slot and an empty own_ entry could otherwise pass as a match.
Ref<Material> Renderer::material() {
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    if (own_.size() < sharedMaterials.size()) own_.resize(sharedMaterials.size());
    if (!own_[0] || !(own_[0] == sharedMaterials[0])) {
        own_[0] = InstanceOf(sharedMaterials[0]);
        sharedMaterials[0] = own_[0];
    }
    return own_[0];
}

// Recording m as the renderer's own makes a later material() return m itself and not a copy. After
// a null m, material() makes a copy of the default material.
void Renderer::SetMaterial(const Ref<Material>& m) {
    SetSharedMaterial(m);
    if (own_.empty()) own_.resize(1);
    own_[0] = m;
}

std::vector<Ref<Material>> Renderer::materials() {
    if (own_.size() < sharedMaterials.size()) own_.resize(sharedMaterials.size());
    for (std::size_t i = 0; i < sharedMaterials.size(); ++i) {
        if (!own_[i] || !(own_[i] == sharedMaterials[i])) {
            own_[i] = InstanceOf(sharedMaterials[i]);
            sharedMaterials[i] = own_[i];
        }
    }
    return sharedMaterials;
}

Bounds Renderer::bounds() const {
    Transform* t = transform();
    if (!t) return {};
    if (auto mesh = DrawnMesh()) return mesh->bounds().Transformed(t->localToWorldMatrix());
    // With no mesh the bounds shrink to a point at the object's position.
    return {t->position(), Vec3(0)};
}

const std::vector<Renderer*>& Renderer::Enabled() { return Listed(); }

void Renderer::ResetStatics() {
    // Without clearing the flags, a renderer that outlives the reset would be skipped by its next
    // OnEnable.
    for (Renderer* r : Listed()) r->listed_ = false;
    Listed().clear();
}

void Renderer::OnEnable() {
    if (!listed_) Listed().push_back(this);
    listed_ = true;
}

void Renderer::OnDisable() { Unlist(); }

void Renderer::Unlist() {
    if (!listed_) return;
    auto& l = Listed();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    listed_ = false;
}

Renderer::~Renderer() { Unlist(); }

// Works like Renderer::material(): one copy, made again when sharedMesh has been replaced. A
// filter without a mesh gets a new empty one.
Ref<Mesh> MeshFilter::mesh() {
    if (!own_ || !(own_ == sharedMesh)) {
        own_ = sharedMesh.get() ? Mesh::New(*sharedMesh) : Mesh::New();
        if (sharedMesh.get()) own_->name = sharedMesh->name + " Instance";
        sharedMesh = own_;
    }
    return own_;
}

void MeshFilter::SetMesh(const Ref<Mesh>& m) {
    sharedMesh = m;
    own_ = m;
}

// Caches the filter to save a component lookup per call. The weak owner is tested before the raw
// pointer is read, as the filter may be gone. The mesh itself is not cached, so a changed
// sharedMesh shows at once. While no filter is found, each call searches again.
Ref<Mesh> MeshRenderer::DrawnMesh() const {
    if (!filter_ || filterOwner_.expired() || !filter_->IsAlive()) {
        auto filter = GetComponent<MeshFilter>();
        filter_ = filter.get();
        filterOwner_ = filter ? filter.Owner() : std::weak_ptr<Object>();
        if (!filter_) return {};
    }
    return filter_->sharedMesh;
}

Ref<GameObject> CreatePrimitive(PrimitiveType type, const std::string& name) {
    auto go = GameObject::Create(name.empty() ? Mesh::PrimitiveName(type) : name);
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(type);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Default());
    // Runs last, so the hook finds the mesh filter and renderer already in place.
    if (PrimitiveHook()) PrimitiveHook()(*go, type);
    return go;
}

void SetPrimitiveHook(std::function<void(GameObject&, PrimitiveType)> hook) { PrimitiveHook() = std::move(hook); }

}  // namespace arbook
