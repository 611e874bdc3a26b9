/*
 * Answers ray casts by walking the active colliders, passing over those that fail the layer and
 * liveness filter, and keeping either the nearest hit or a list sorted by distance. Masks are
 * plain bit sets over layer numbers, and the name functions translate between those numbers and a
 * table shared by the whole process. That table fills itself with the built-in names on first use,
 * and content can add to it. Registration exposes the collider fields to the registry by name.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <map>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace arbook {
namespace {
std::map<int, std::string>& Names() {
    static std::map<int, std::string> names;
    // An empty table means first use or a call to ResetNames, so clearing is enough to bring the
    // built-in names back on the next access.
    if (names.empty())
        names = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
    return names;
}

bool Eligible(const Collider& c, int layerMask) {
    // Bit n of the mask stands for layer n: layer 5 tests 1 << 5 = 32. The liveness test comes
    // first so that a dead collider's object is not touched.
    return c.IsAlive() && c.gameObject()->activeInHierarchy() && ((1 << c.gameObject()->layer) & layerMask);
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
    // The map is walked in ascending layer number, so a name given to two layers resolves to the
    // lower one.
    for (auto& [layer, n] : Names())
        if (n == name) return layer;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    auto it = Names().find(layer);
    return it == Names().end() ? std::string() : it->second;
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
    int mask = 0;
    // Unknown names add nothing to the mask: {"Water", "UI", "x"} gives 16 | 32 = 48 while no
    // layer is called "x".
    for (const auto& n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
    return mask;
}

void LayerMask::SetLayerName(int layer, const std::string& name) { Names()[layer] = name; }
void LayerMask::ResetNames() { Names().clear(); }

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    // A zero-length direction points nowhere, so it counts as a miss and leaves hit untouched.
    if (glm::dot(ray.direction, ray.direction) <= 0) return false;
    bool found = false;
    RaycastHit candidate;
    for (Collider* c : Collider::Active()) {
        if (!Eligible(*c, layerMask)) continue;
        // The strict comparison keeps the collider enabled first when two hits are equally far.
        // Testing into candidate keeps a farther hit from overwriting the best one.
        if (c->Raycast(ray, maxDistance, candidate) && (!found || candidate.distance < hit.distance)) {
            hit = candidate;
            found = true;
        }
    }
    return found;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask) {
    return Raycast(Ray{origin, direction}, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    if (glm::dot(ray.direction, ray.direction) <= 0) return hits;
    for (Collider* c : Collider::Active()) {
        RaycastHit h;
        if (Eligible(*c, layerMask) && c->Raycast(ray, maxDistance, h)) hits.push_back(h);
    }
    // std::sort is not stable, so hits at equal distance come back in no promised order.
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    return hits;
}

void RegisterPhysicsTypes(Registry& registry) {
    registry.Class<Collider, Behaviour>("Collider").Field("isTrigger", &Collider::isTrigger);
    registry.Class<BoxCollider, Collider>("BoxCollider")
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size);
    registry.Class<SphereCollider, Collider>("SphereCollider")
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
    registry.Class<MeshCollider, Collider>("MeshCollider")
        .Field("primitive", &MeshCollider::primitive)
        .Field("vertices", &MeshCollider::vertices)
        .Field("triangles", &MeshCollider::triangles);
}

void ResetPhysicsStatics() { LayerMask::ResetNames(); }

}  // namespace arbook
