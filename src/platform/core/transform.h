#pragma once
// Transform: position, rotation and scale of a GameObject relative to its parent, and its ordered children.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace arbook {

enum class Space { Self, World };

class Transform : public Component {
public:
    // Local placement, relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const;
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        MarkWorldDirty();
    }
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        MarkWorldDirty();
    }
    void SetLocalEulerAngles(const Vec3& degrees);

    // World placement.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const;
    // The world scale, ignoring any shear that rotated parents add.
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(const Vec3& degrees);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const;
    Vec3 up() const;
    Vec3 right() const;
    void SetForward(const Vec3& f);

    // Cached: recomputed only after a change of this transform or one up its parent chain.
    const Mat4& localToWorldMatrix() const {
        if (worldDirty_) UpdateWorld();
        return world_;
    }
    const Mat4& worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const;
    Vec3 InverseTransformDirection(const Vec3& d) const;
    // A vector: scaled and rotated, not moved.
    Vec3 TransformVector(const Vec3& v) const;

    void Translate(const Vec3& delta, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));
    void LookAt(const Transform& target, const Vec3& worldUp = Vec3(0, 1, 0));

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform* root() const;
    // Re-parent; with worldPositionStays the world placement is kept, otherwise the local one.
    // A null parent moves the object to the scene's root. Refuses cycles.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& other) const;
    // Descendant by name or "a/b/c" path, inactive ones included unless activeOnly.
    Transform* Find(const std::string& path, bool activeOnly = false) const;
    void DetachChildren();

private:
    friend class GameObject;
    friend class Engine;
    // A dirty transform's descendants are all dirty too (a clean one is recomputed only under a clean
    // parent), so marking stops at the first transform already dirty.
    void MarkWorldDirty() {
        if (worldDirty_) return;
        worldDirty_ = true;
        inverseDirty_ = true;
        for (Transform* c : children_) c->MarkWorldDirty();
    }
    void SetParentLink(Transform* parent) {
        parent_ = parent;
        MarkWorldDirty();
    }
    void UpdateWorld() const;

    mutable Mat4 world_{1.0f};
    mutable Mat4 worldInverse_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool worldDirty_ = true;
    mutable bool inverseDirty_ = true;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace arbook
