#pragma once
// GameObject: a named scene object with a tag, a layer, an active flag, a Transform and ordered components.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace arbook {

class Scene;

class GameObject : public Object {
public:
    explicit GameObject(std::string objectName = "GameObject");
    ~GameObject() override;
    // Objects in memory (alive or dead but still held), for leak checks.
    static std::size_t LiveCount();

    // Create a live object in the active scene (under parent if given). Its components get their
    // creation calls as they are added.
    static Ref<GameObject> Create(const std::string& name = "GameObject", Transform* parent = nullptr);

    std::string tag = "Untagged";
    int layer = 0;
    // The id the object has in scene data (generated for objects made at run time).
    std::string sceneId;

    Transform* transform() const { return transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs the components' creation (first time) and enable calls at once;
    // deactivation runs their disable calls at once.
    void SetActive(bool value);
    bool CompareTag(const std::string& t) const { return tag == t; }
    Scene* scene() const { return scene_; }
    // A path from the scene root, "Root/Child/Leaf".
    std::string Path() const;

    // Add a component at run time.
    template <class T>
    Ref<T> AddComponent() {
        auto c = std::make_shared<T>();
        c->template PrepareAs<T>();
        T* raw = c.get();
        Attach(std::move(c));
        return Ref<T>(raw);
    }
    // Attach a component made elsewhere (the scene loader's factories).
    Component* Attach(std::shared_ptr<Component> c, bool runCallbacks = true);

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Live components of a type on this object.
    template <class T>
    Ref<T> GetComponent() const {
        for (const auto& c : components_)
            if (c->IsAlive())
                if (auto* t = ComponentCast<T>(c.get())) return Ref<T>(t);
        return {};
    }
    template <class T>
    std::vector<Ref<T>> GetComponents() const {
        std::vector<Ref<T>> out;
        for (const auto& c : components_)
            if (c->IsAlive())
                if (auto* t = ComponentCast<T>(c.get())) out.emplace_back(t);
        return out;
    }
    template <class T>
    bool TryGetComponent(Ref<T>& out) const {
        out = GetComponent<T>();
        return static_cast<bool>(out);
    }
    // Self first, then descendants depth first; inactive objects only when asked.
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const {
        Ref<T> found;
        VisitTree(includeInactive, [&](const GameObject& g) {
            found = g.GetComponent<T>();
            return !found;
        });
        return found;
    }
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<Ref<T>> out;
        VisitTree(includeInactive, [&](const GameObject& g) {
            for (auto& r : g.GetComponents<T>()) out.push_back(r);
            return true;
        });
        return out;
    }
    // Self first, then the parents upwards.
    template <class T>
    Ref<T> GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* g = this; g; g = g->Parent()) {
            if (!includeInactive && !g->activeInHierarchy()) continue;
            if (auto r = g->GetComponent<T>()) return r;
        }
        return {};
    }
    template <class T>
    std::vector<Ref<T>> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<Ref<T>> out;
        for (const GameObject* g = this; g; g = g->Parent()) {
            if (!includeInactive && !g->activeInHierarchy()) continue;
            for (auto& r : g->GetComponents<T>()) out.push_back(r);
        }
        return out;
    }

    GameObject* Parent() const;

    // Finding objects in the loaded scenes (the active one and the persistent one).
    // By name, or by "a/b/c" path from a root; active objects only.
    static Ref<GameObject> Find(const std::string& nameOrPath);
    static Ref<GameObject> FindWithTag(const std::string& tag);
    static std::vector<Ref<GameObject>> FindGameObjectsWithTag(const std::string& tag);

    // Pre-order walk of this object and its descendants; `visit` returns false to stop.
    template <class F>
    bool VisitTree(bool includeInactive, F&& visit) const {
        if (!IsAlive()) return true;
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!visit(*this)) return false;
        for (Transform* child : transform_->children())
            if (!child->gameObject()->VisitTree(includeInactive, visit)) return false;
        return true;
    }

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    friend class Component;
    std::vector<std::shared_ptr<Component>> components_;
    std::vector<std::shared_ptr<GameObject>> ownedChildren_;  // owns what transform_->children() lists
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when placed in a scene
    bool inScene_ = false;
};

template <class T>
Ref<T> Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : Ref<T>();
}

}  // namespace arbook
