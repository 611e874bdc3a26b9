#pragma once
// Terrain: a height field tile. Its heights (0..1 of size.y, row by row along z, heightmapResolution points a
// side) become the mesh of the MeshFilter and the triangles of the MeshCollider on its object, so the tile is
// drawn and ray casts hit its ground. Tiles laid side by side are told their neighbours, which makes the
// shared edges meet.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace arbook {

class Terrain : public Behaviour {
public:
    // ---- designer-set ----
    Vec3 size{10, 1, 10};         // width (x), height of a value of 1 (y), length (z)
    int heightmapResolution = 2;  // points per side (2 or more)
    std::vector<float> heights;   // resolution x resolution values 0..1; missing values are 0

    Ref<Terrain> leftNeighbor;    // at -x
    Ref<Terrain> topNeighbor;     // at +z
    Ref<Terrain> rightNeighbor;   // at +x
    Ref<Terrain> bottomNeighbor;  // at -z

    // Records the neighbours (any may be empty) and makes the edge shared with each one meet: both edges
    // take the mean of their heights. A neighbour of another resolution is left as it is, with a warning.
    void SetNeighbors(Ref<Terrain> left, Ref<Terrain> top, Ref<Terrain> right, Ref<Terrain> bottom);
    // The ground's world height under a world point (clamped to the tile).
    float SampleHeight(const Vec3& worldPosition) const;
    // Height value (0..1) at grid point (x, z).
    float HeightAt(int x, int z) const;
    void SetHeightAt(int x, int z, float value);
    // Builds the mesh and the collider's triangles from the heights again.
    void Rebuild();

    void Awake() override;

private:
    int Resolution() const { return heightmapResolution < 2 ? 2 : heightmapResolution; }
    void MatchEdge(Terrain& other, bool alongX, int mine, int theirs);
};

void RegisterTerrainTypes(class Registry& registry);

}  // namespace arbook
