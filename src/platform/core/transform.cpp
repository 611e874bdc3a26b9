/*
 * Derives world placement on demand from local position, rotation and scale, and edits the object
 * tree. Setters store local values and mark this transform and its descendants dirty; the matrix
 * and rotation getters rebuild the caches when next read, parents first. World setters convert
 * their input into the parent's space before storing it. Child lists hold plain pointers, while
 * the owning references sit in the parent object's ownedChildren_ or the scene's roots_, so
 * re-parenting has to update both.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace arbook {

Vec3 Transform::localEulerAngles() const { return math::ToEuler(localRotation_); }
void Transform::SetLocalRotation(const Quat& q) {
    // Kept at unit length, because world rotations are products of these and a length error would
    // grow down the tree.
    localRotation_ = glm::normalize(q);
    MarkWorldDirty();
}
void Transform::SetLocalEulerAngles(const Vec3& degrees) {
    localRotation_ = math::Euler(degrees);
    MarkWorldDirty();
}

// Reading the parent's matrix cleans the whole chain above first, which keeps the rule
// MarkWorldDirty relies on: a clean transform has only clean ancestors. inverseDirty_ stays set,
// so the inverse is worked out only when someone asks for it.
void Transform::UpdateWorld() const {
    const Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        world_ = parent_->localToWorldMatrix() * local;
        worldRotation_ = parent_->rotation() * localRotation_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
}

const Mat4& Transform::worldToLocalMatrix() const {
    // Must come before the inverse is taken, or it would be built from a stale world_. A dirty
    // world matrix implies a dirty inverse, since both flags are set together and the inverse is
    // cleared only here.
    if (worldDirty_) UpdateWorld();
    if (inverseDirty_) {
        worldInverse_ = glm::inverse(world_);
        inverseDirty_ = false;
    }
    return worldInverse_;
}

// Goes through the parent's matrix alone, so reading a position does not rebuild this transform's
// own cache.
Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    if (worldDirty_) UpdateWorld();
    return worldRotation_;
}

Vec3 Transform::eulerAngles() const { return math::ToEuler(rotation()); }

// Multiplied axis by axis up the chain on each call, not cached: a parent scale of 2 and a local
// (1, 3, 1) give (2, 6, 2).
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(const Vec3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(const Quat& q) {
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    MarkWorldDirty();
}

void Transform::SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::forward() const { return rotation() * math::Forward(); }
Vec3 Transform::up() const { return rotation() * math::Up(); }
Vec3 Transform::right() const { return rotation() * math::Right(); }
void Transform::SetForward(const Vec3& f) { SetRotation(math::LookRotation(f, math::Up())); }

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1)); }
Vec3 Transform::TransformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0)); }

void Transform::Translate(const Vec3& delta, Space space) {
    // Self turns delta by the rotation but does not scale it, so its length is in world units
    // either way. Under a parent scaled by 2, a step of 1 moves the object 1 world unit and its
    // local position by 0.5.
    if (space == Space::Self) SetPosition(position() + TransformDirection(delta));
    else SetPosition(position() + delta);
}

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    Quat r = math::Euler(eulerDegrees);
    // The side of the product picks the axes: r on the right turns about the object's own axes, r
    // on the left about the world's.
    if (space == Space::Self) SetLocalRotation(localRotation_ * r);
    else SetRotation(r * rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
    if (space == Space::Self) SetLocalRotation(localRotation_ * math::AngleAxis(degrees, axis));
    else SetRotation(math::AngleAxis(degrees, axis) * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat r = math::AngleAxis(degrees, axis);
    // Turns the offset from point, then the object by the same rotation, so it keeps the same side
    // towards point. A 180 degree turn about Y around the origin takes (1, 0, 0) to (-1, 0, 0).
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    Vec3 dir = worldTarget - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is left as it
    // was.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(math::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, const Vec3& worldUp) { LookAt(target.position(), worldUp); }

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto& list = parent_->children_;
        return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
    }
    // Without a parent the index is the place among the scene's root objects; an object in no
    // scene reports 0.
    GameObject* go = gameObject();
    if (Scene* s = go->scene_) {
        auto& roots = s->roots_;
        for (std::size_t i = 0; i < roots.size(); ++i)
            if (roots[i].get() == go) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    // The item is held here between erase and insert, so a root's owning reference is not dropped
    // on the way. The index counts places after the removal: moving A to 1 in [A, B, C] gives [B,
    // A, C]. Values out of range are clamped to the first or last place.
    auto move = [index](auto& list, auto it) {
        auto item = std::move(*it);
        list.erase(it);
        std::size_t i = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), std::move(item));
    };
    if (parent_) {
        auto& list = parent_->children_;
        move(list, std::find(list.begin(), list.end(), this));
        return;
    }
    GameObject* go = gameObject();
    if (Scene* s = go->scene_) {
        auto& roots = s->roots_;
        auto it = std::find_if(roots.begin(), roots.end(), [go](const auto& r) { return r.get() == go; });
        if (it != roots.end()) move(roots, it);
    }
}

// Larger than any real child count; the clamp in SetSiblingIndex turns it into the last place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A transform counts as a child of itself, which is how SetParent also refuses to put an object
// under itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Each path segment is matched against direct children only, and the first match is final. With
// two children named "a" of which only the second has a "b", "a/b" returns null. Objects no longer
// alive are skipped.
Transform* Transform::Find(const std::string& path, bool activeOnly) const {
    const Transform* cur = this;
    std::size_t start = 0;
    while (true) {
        auto slash = path.find('/', start);
        std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->IsAlive() && c->gameObject()->name == seg &&
                (!activeOnly || c->gameObject()->activeInHierarchy())) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string::npos) return const_cast<Transform*>(cur);
        start = slash + 1;
    }
}

void Transform::DetachChildren() {
    // Iterates over a copy, because SetParent erases each child from children_ during the loop.
    auto kids = children_;
    for (Transform* c : kids) c->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // Returning early also leaves the sibling order alone; going on would move the object to the
    // end of the list.
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("Cannot parent \"" + gameObject()->name + "\" under its own descendant \"" +
                   newParent->gameObject()->name + "\"");
        return;
    }
    GameObject* go = gameObject();
    if (newParent && newParent->gameObject()->inScene_ != go->inScene_) {
        Log::Error("Cannot parent \"" + go->name + "\" between a scene and a detached object tree");
        return;
    }
    // Read before any link changes, since afterwards these would be computed through the new
    // parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();

    // Holds the object alive while its old owner's list lets go of it and until the new owner has
    // taken it.
    auto self = std::static_pointer_cast<GameObject>(go->shared_from_this());
    // Take the object from its current owner.
    if (parent_) {
        GameObject* old = parent_->gameObject();
        auto& kids = parent_->children_;
        kids.erase(std::remove(kids.begin(), kids.end(), this), kids.end());
        auto& owned = old->ownedChildren_;
        owned.erase(std::remove(owned.begin(), owned.end(), self), owned.end());
    } else if (go->scene_) {
        auto& roots = go->scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), self), roots.end());
    }
    SetParentLink(newParent);
    if (newParent) {
        newParent->children_.push_back(this);
        newParent->gameObject()->ownedChildren_.push_back(self);
    } else if (go->inScene_) {
        Scene* s = go->scene_ ? go->scene_ : &Engine::Get().ActiveScene();
        s->roots_.push_back(self);
    }
    // Objects moved between scenes follow their new root's scene.
    Scene* scene = newParent ? newParent->gameObject()->scene_ : go->scene_;
    go->VisitTree(true, [scene](const GameObject& g) {
        const_cast<GameObject&>(g).scene_ = scene;
        return true;
    });

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Divides out the new parent's scale per axis: world 6 under a parent of 2 becomes local
        // 3. An axis where the parent is 0 takes the world value, which avoids a division by zero.
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
        for (int i = 0; i < 3; ++i) localScale_[i] = ps[i] != 0 ? worldScale[i] / ps[i] : worldScale[i];
        MarkWorldDirty();
    }
    // Comes last, when links, scene and placement are settled, because a new parent can change
    // whether the object is active in the hierarchy.
    if (go->inScene_) Engine::Get().ActivationChanged(*go);
}

}  // namespace arbook
