/*
 * Builds game objects, connects them to their components and parents, and searches the live scenes
 * by name, path or tag. A new object always owns a Transform, through which the parent chain runs.
 * Changes reach the Engine only once the object is in a scene; before that, attaching or switching
 * merely records state.
 */
#include "platform/core/game_object.h"

#include <algorithm>
#include <atomic>

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace arbook {

namespace {
std::atomic<std::size_t> liveObjects{0};
}

GameObject::GameObject(std::string objectName) {
    ++liveObjects;
    name = std::move(objectName);
    auto t = std::make_shared<Transform>();
    t->PrepareAs<Transform>();
    // A non-owning shortcut, taken before the move below empties t; components_ keeps the
    // Transform alive as its first entry.
    transform_ = t.get();
    t->gameObject_ = this;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() { --liveObjects; }
std::size_t GameObject::LiveCount() { return liveObjects.load(); }

Ref<GameObject> GameObject::Create(const std::string& objectName, Transform* parent) {
    auto go = std::make_shared<GameObject>(objectName);
    GameObject* raw = go.get();
    // The id is set before the object is placed, because placing it runs creation calls that may
    // already ask for it.
    raw->sceneId = Engine::Get().NewObjectId();
    if (parent) Engine::Get().AddChild(std::move(go), parent);
    else Engine::Get().AddRoot(std::move(go));
    return Ref<GameObject>(raw);
}

Component* GameObject::Attach(std::shared_ptr<Component> c, bool runCallbacks) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    // Called last, so that callbacks already find the component in the list with its object set.
    if (inScene_) Engine::Get().ComponentAttached(*raw, runCallbacks);
    return raw;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    // A detached or dead object only keeps the flag.
    if (inScene_ && IsAlive()) Engine::Get().ActivationChanged(*this);
}

GameObject* GameObject::Parent() const {
    return transform_->parent_ ? transform_->parent_->gameObject() : nullptr;
}

std::string GameObject::Path() const {
    std::string p = name;
    // Prepends each ancestor: C under B under A gives "A/B/C".
    for (const GameObject* g = Parent(); g; g = g->Parent()) p = g->name + "/" + p;
    return p;
}

Ref<GameObject> GameObject::Find(const std::string& nameOrPath) {
    auto slash = nameOrPath.find('/');
    for (GameObject* root : Engine::Get().Roots()) {
        if (slash != std::string::npos) {
            // "A/B/C" is split into the root name "A" and the rest "B/C", which is looked up below
            // that root. If the rest is missing, later roots of the same name are still tried.
            std::string first = nameOrPath.substr(0, slash);
            if (root->IsAlive() && root->activeInHierarchy() && root->name == first)
                if (Transform* t = root->transform()->Find(nameOrPath.substr(slash + 1), true))
                    return Ref<GameObject>(t->gameObject());
            continue;
        }
        GameObject* found = nullptr;
        root->VisitTree(false, [&](const GameObject& g) {
            if (g.name == nameOrPath) found = const_cast<GameObject*>(&g);
            // Returns false after a match, so the first one in visiting order is kept.
            return !found;
        });
        if (found) return Ref<GameObject>(found);
    }
    return {};
}

Ref<GameObject> GameObject::FindWithTag(const std::string& t) {
    // Collects every match and returns the first, so it costs as much as the full search.
    auto all = FindGameObjectsWithTag(t);
    return all.empty() ? Ref<GameObject>() : all.front();
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(const std::string& t) {
    std::vector<Ref<GameObject>> out;
    for (GameObject* root : Engine::Get().Roots())
        root->VisitTree(false, [&](const GameObject& g) {
            if (g.tag == t) out.emplace_back(const_cast<GameObject*>(&g));
            return true;
        });
    return out;
}

}  // namespace arbook
