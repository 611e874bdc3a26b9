/*
 * Answers ray queries against box, sphere and mesh colliders and keeps the list of active ones.
 * Collider::Raycast moves the world ray into the collider's local space, lets the shape's
 * LocalRaycast find the distance and normal there, and converts the result back. Enabling and
 * disabling maintain the shared list that Active exposes.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace arbook {
namespace {
std::vector<Collider*>& ActiveList() {
    static std::vector<Collider*> list;
    return list;
}
}  // namespace

Transform* RaycastHit::transform() const { return collider.get() ? collider->transform() : nullptr; }

void Collider::OnEnable() { ActiveList().push_back(this); }

void Collider::OnDisable() {
    auto& list = ActiveList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Returns the live list, so enabling or disabling a collider while iterating over it invalidates
// the iteration.
const std::vector<Collider*>& Collider::Active() { return ActiveList(); }

// Writes hit only on success. The direction is normalised first, which makes t a world distance
// comparable with maxDistance.
bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    Vec3 dirWorld = glm::normalize(ray.direction);
    Mat4 toLocal = transform()->worldToLocalMatrix();
    Vec3 o = Vec3(toLocal * Vec4(ray.origin, 1));
    // On a collider scaled by 2 the local direction has length 0.5, so t = 4 covers 2 local units
    // and still means 4 world units.
    Vec3 d = Vec3(toLocal * Vec4(dirWorld, 0));  // not normalised: t stays a parameter of the world ray
    float t = 0;
    Vec3 n;
    if (!LocalRaycast(o, d, t, n)) return false;
    if (t < 0 || t > maxDistance) return false;
    hit.collider = Ref<Collider>(const_cast<Collider*>(this));
    hit.distance = t;
    hit.point = ray.origin + dirWorld * t;
    // Normals go to world space by the inverse transpose.
    Mat4 toWorld = transform()->localToWorldMatrix();
    // Under uneven scale, transforming the normal like a direction would tilt it off the surface;
    // the inverse transpose keeps it perpendicular.
    Vec3 wn = Vec3(glm::transpose(glm::inverse(toWorld)) * Vec4(n, 0));
    hit.normal = glm::length(wn) > 0 ? glm::normalize(wn) : n;
    return true;
}

bool BoxCollider::LocalRaycast(const Vec3& origin, const Vec3& dir, float& t, Vec3& normal) const {
    Vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    float tNear = -std::numeric_limits<float>::infinity(), tFar = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces never crosses them, so it either misses or this axis sets
        // no limit; dividing would give infinity or NaN.
        if (std::abs(dir[i]) < 1e-12f) {
            if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - origin[i]) / dir[i];
        float t2 = (hi[i] - origin[i]) / dir[i];
        // Entering by the low face gives a normal towards minus; a swap means the ray came in by
        // the high face.
        float s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            sign = s;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    if (axis < 0 || tNear < 0) return false;  // parallel to every axis, or starting inside
    t = tNear;
    normal = Vec3(0);
    normal[axis] = sign;
    return true;
}

bool SphereCollider::LocalRaycast(const Vec3& origin, const Vec3& dir, float& t, Vec3& normal) const {
    Vec3 oc = origin - center;
    // The local direction may not have unit length, so a stays in the formula. Radius 0.5 seen
    // from z = -3 along +Z gives a = 1, b = -6, c = 8.75 and a root of 2.5.
    float a = glm::dot(dir, dir);
    float b = 2 * glm::dot(oc, dir);
    float c = glm::dot(oc, oc) - radius * radius;
    if (c < 0) return false;  // inside
    float disc = b * b - 4 * a * c;
    if (disc < 0 || a <= 0) return false;
    float t0 = (-b - std::sqrt(disc)) / (2 * a);
    if (t0 < 0) return false;
    t = t0;
    normal = glm::normalize(origin + dir * t0 - center);
    return true;
}

void MeshCollider::Awake() {
    // Vertices already present win over the primitive name.
    if (!primitive.empty() && vertices.empty()) SetPrimitive(primitive);
}

void MeshCollider::SetPrimitive(const std::string& name) {
    primitive = name;
    if (name == "quad") {
        vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
        triangles = {0, 3, 1, 3, 0, 2};
    } else if (name == "plane") {
        vertices = {{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}};
        triangles = {0, 2, 3, 0, 3, 1};
    } else if (name == "cube") {
        vertices.clear();
        triangles.clear();
        for (int axis = 0; axis < 3; ++axis)
            for (float s : {-0.5f, 0.5f}) {
                // u and v are the other two axes, and base is the face's first vertex. Faces share
                // no vertices, so the cube ends with 24 vertices and 12 triangles.
                int u = (axis + 1) % 3, v = (axis + 2) % 3, base = static_cast<int>(vertices.size());
                for (float a : {-0.5f, 0.5f})
                    for (float b : {-0.5f, 0.5f}) {
                        Vec3 p(0);
                        p[axis] = s;
                        p[u] = a;
                        p[v] = b;
                        vertices.push_back(p);
                    }
                triangles.insert(triangles.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
            }
    } else {
        Log::Error("MeshCollider: unknown primitive \"" + name + "\"");
    }
}

bool MeshCollider::LocalRaycast(const Vec3& origin, const Vec3& dir, float& t, Vec3& normal) const {
    bool found = false;
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        // A negative index turns into a huge one in this cast, so the bounds check below skips its
        // triangle as well.
        auto idx = [&](std::size_t k) { return static_cast<std::size_t>(triangles[i + k]); };
        if (idx(0) >= vertices.size() || idx(1) >= vertices.size() || idx(2) >= vertices.size()) continue;
        const Vec3 &a = vertices[idx(0)], &b = vertices[idx(1)], &c = vertices[idx(2)];
        // Moller-Trumbore
        Vec3 e1 = b - a, e2 = c - a;
        Vec3 p = glm::cross(dir, e2);
        float det = glm::dot(e1, p);
        // Near zero the ray is parallel to the triangle or the triangle has no area; skipping it
        // avoids the division.
        if (std::abs(det) < 1e-12f) continue;
        float inv = 1 / det;
        Vec3 s = origin - a;
        float u = glm::dot(s, p) * inv;
        if (u < 0 || u > 1) continue;
        Vec3 q = glm::cross(s, e1);
        float v = glm::dot(dir, q) * inv;
        if (v < 0 || u + v > 1) continue;
        float tt = glm::dot(e2, q) * inv;
        // Keeps the nearest hit in front of the origin. Both sides of a triangle count, so unlike
        // the box and sphere a closed mesh is also hit from inside.
        if (tt >= 0 && tt < best) {
            best = tt;
            Vec3 n = glm::normalize(glm::cross(e1, e2));
            normal = glm::dot(n, dir) > 0 ? -n : n;  // the face the ray meets
            found = true;
        }
    }
    if (found) t = best;
    return found;
}

}  // namespace arbook
