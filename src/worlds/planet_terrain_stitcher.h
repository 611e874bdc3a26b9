#pragma once
// Joins its terrain tile to its four neighbours (any may be empty) before the first frame.
#include "platform/core/component.h"

namespace arbook {

class Terrain;

class TerrainStitcher : public Behaviour {
public:
    Ref<Terrain> terrainLeft;
    Ref<Terrain> terrainTop;
    Ref<Terrain> terrainRight;
    Ref<Terrain> terrainBottom;

    void Start() override;
};

}  // namespace arbook
