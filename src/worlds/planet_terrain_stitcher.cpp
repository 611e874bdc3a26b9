/*
 * Hands its tile's four neighbours to the terrain in the order left, top, right, bottom; without a
 * terrain it warns and does nothing.
 */
#include "worlds/planet_terrain_stitcher.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/terrain/terrain.h"

namespace arbook {

void TerrainStitcher::Start() {
    auto terrain = GetComponent<Terrain>();
    if (!terrain) {
        Log::Warning("TerrainStitcher \"" + gameObject()->name + "\": no terrain on its object");
        return;
    }
    terrain->SetNeighbors(terrainLeft, terrainTop, terrainRight, terrainBottom);
}

}  // namespace arbook
