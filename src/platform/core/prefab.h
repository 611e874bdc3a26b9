#pragma once
// A template object tree kept as scene data, instantiated with Engine::Instantiate.
// File: {"format": 1, "object": { ...an object as in a scene file... }}.
#include <memory>

#include "platform/core/asset.h"
#include "platform/core/json_lines.h"

namespace arbook {

class Prefab : public Asset {
public:
    JsonWithLines data;  // data.root is the object
    std::string file;    // for error texts
};

// Registers the loader of prefabs/ files and of text assets.
void RegisterCoreAssetLoaders();

}  // namespace arbook
