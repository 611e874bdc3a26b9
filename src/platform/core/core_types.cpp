/*
 * Registers the core component classes by name in the given registry, then has the core asset
 * loaders registered.
 */
#include "platform/core/prefab.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"

namespace arbook {

void RegisterCoreTypes(Registry& registry) {
    registry.Class<Component, Component>("Component");
    registry.Class<Behaviour, Component>("Behaviour");
    registry.Class<Transform, Component>("Transform");
    RegisterCoreAssetLoaders();
}

}  // namespace arbook
