#pragma once
// Ray casts against the active colliders, and named layers.
#include <string>
#include <vector>

#include "platform/physics/collider.h"

namespace arbook {

class LayerMask {
public:
    static constexpr int kIgnoreRaycastLayer = 2;
    // Every layer but "Ignore Raycast".
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr int kEverything = ~0;

    // Layer names: "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5, and any set by content.
    static int NameToLayer(const std::string& name);  // -1 when unknown
    static std::string LayerToName(int layer);
    static int GetMask(const std::vector<std::string>& names);
    static void SetLayerName(int layer, const std::string& name);
    static void ResetNames();
};

class Physics {
public:
    static constexpr float kInfinity = 1e30f;
    // The nearest hit along a ray within maxDistance on the layers of the mask.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = LayerMask::kDefaultRaycastLayers);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = LayerMask::kDefaultRaycastLayers);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              int layerMask = LayerMask::kDefaultRaycastLayers);
};

void RegisterPhysicsTypes(class Registry& registry);
void ResetPhysicsStatics();

}  // namespace arbook
