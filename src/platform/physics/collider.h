#pragma once
// Colliders: shapes that ray casts hit. They follow their object's transform (scale and rotation
// included) and take part only while enabled on an active object.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace arbook {

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};
};

class Collider;

struct RaycastHit {
    Ref<Collider> collider;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
    Transform* transform() const;
};

class Collider : public Behaviour {
public:
    bool isTrigger = false;

    void OnEnable() override;
    void OnDisable() override;

    // Nearest hit of a world ray within maxDistance; a ray that starts inside the shape does not hit it.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;

    // Every collider now taking part, in the order they were enabled.
    static const std::vector<Collider*>& Active();

protected:
    // The shape's test in its own local space: entry distance t along the local ray and local normal.
    virtual bool LocalRaycast(const Vec3& origin, const Vec3& dir, float& t, Vec3& normal) const = 0;
};

class BoxCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

protected:
    bool LocalRaycast(const Vec3& origin, const Vec3& dir, float& t, Vec3& normal) const override;
};

class SphereCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;

protected:
    bool LocalRaycast(const Vec3& origin, const Vec3& dir, float& t, Vec3& normal) const override;
};

// Triangles in local space; both faces are hit. `primitive` fills them from a named shape
// ("quad": 1x1 in the XY plane facing -Z, "plane": 10x10 in the XZ plane, "cube": 1x1x1).
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    std::string primitive;

    void Awake() override;
    void SetPrimitive(const std::string& name);

protected:
    bool LocalRaycast(const Vec3& origin, const Vec3& dir, float& t, Vec3& normal) const override;
};

}  // namespace arbook
