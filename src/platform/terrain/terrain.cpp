/*
 * Turns a grid of height values into a mesh and collider triangles, and answers height queries
 * from the same grid. Reads go through HeightAt, which clamps its indices and accepts a short
 * array, so a tile can be built from incomplete data. SetHeightAt changes only the array; Rebuild
 * must follow before the mesh and collider show it. SetNeighbors averages shared edges through
 * MatchEdge, which rebuilds the other tile, and then rebuilds this one once.
 */
#include "platform/terrain/terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace arbook {

void Terrain::Awake() { Rebuild(); }

float Terrain::HeightAt(int x, int z) const {
    const int n = Resolution();
    x = std::clamp(x, 0, n - 1);
    z = std::clamp(z, 0, n - 1);
    // Row by row along z: with n = 3, point (2, 1) is at 1 * 3 + 2 = 5. The cast comes first so
    // that the product is computed in size_t, not int.
    const std::size_t i = static_cast<std::size_t>(z) * n + x;
    return i < heights.size() ? heights[i] : 0.0f;
}

void Terrain::SetHeightAt(int x, int z, float value) {
    const int n = Resolution();
    if (x < 0 || z < 0 || x >= n || z >= n) return;
    // Fills a short array with zeros so that the write is in range; a longer one is cut to n * n
    // values.
    heights.resize(static_cast<std::size_t>(n) * n, 0.0f);
    heights[static_cast<std::size_t>(z) * n + x] = value;
}

void Terrain::Rebuild() {
    const int n = Resolution();
    std::vector<Vec3> vertices;
    std::vector<Vec2> uvs;
    vertices.reserve(static_cast<std::size_t>(n) * n);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Resolution() is at least 2, so the divisor is never 0. Both values run from 0 to 1,
            // which puts the outermost vertices on the tile's borders.
            const float u = static_cast<float>(x) / (n - 1), v = static_cast<float>(z) / (n - 1);
            vertices.push_back({u * size.x, HeightAt(x, z) * size.y, v * size.z});
            uvs.push_back({u, v});
        }
    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>(n - 1) * (n - 1) * 6);
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            // The corners of one cell as vertex indices: with n = 3, cell (1, 0) has a = 1, b = 2,
            // c = 4, d = 5 and gives the triangles 1, 4, 2 and 2, 4, 5.
            const int a = z * n + x, b = a + 1, c = a + n, d = c + 1;
            // Clockwise seen from above: the faces look up in this left-handed space.
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    if (auto filter = GetComponent<MeshFilter>()) {
        Ref<Mesh> mesh = filter->sharedMesh ? filter->mesh() : Mesh::New();
        mesh->SetVertices(vertices);
        mesh->SetUVs(0, uvs);
        mesh->SetTriangles(triangles);
        mesh->RecalculateNormals();
        if (!filter->sharedMesh) filter->SetMesh(mesh);
    }
    if (auto collider = GetComponent<MeshCollider>()) {
        // Both vectors are given away here, so the mesh step above, which reads them, has to come
        // first.
        collider->vertices = std::move(vertices);
        collider->triangles = std::move(triangles);
    }
}

float Terrain::SampleHeight(const Vec3& worldPosition) const {
    const int n = Resolution();
    const Vec3 local = worldPosition - transform()->position();
    // Converts to grid units: with n = 5 and size.x = 10, a local x of 3 gives fx = 1.2, a fifth
    // of the way from point 1 to point 2. A size of 0 or less gives 0 instead of a division.
    const float fx = std::clamp(size.x > 0 ? local.x / size.x : 0.0f, 0.0f, 1.0f) * (n - 1);
    const float fz = std::clamp(size.z > 0 ? local.z / size.z : 0.0f, 0.0f, 1.0f) * (n - 1);
    // On the far edge fx is n - 1. Holding the cell at n - 2 keeps x0 + 1 inside the grid, and tx
    // then becomes 1, which selects the last point.
    const int x0 = std::min(static_cast<int>(fx), n - 2), z0 = std::min(static_cast<int>(fz), n - 2);
    const float tx = fx - x0, tz = fz - z0;
    const float h0 = math::LerpUnclamped(HeightAt(x0, z0), HeightAt(x0 + 1, z0), tx);
    const float h1 = math::LerpUnclamped(HeightAt(x0, z0 + 1), HeightAt(x0 + 1, z0 + 1), tx);
    return transform()->position().y + math::LerpUnclamped(h0, h1, tz) * size.y;
}

// `mine` and `theirs` are the fixed row or column of the edge in each tile. Only the other tile is
// rebuilt here; the caller rebuilds this one, so several edges can be matched before that work is
// done.
void Terrain::MatchEdge(Terrain& other, bool alongX, int mine, int theirs) {
    const int n = Resolution();
    if (other.Resolution() != n) {
        Log::Warning("Terrain \"" + gameObject()->name + "\": neighbour \"" + other.gameObject()->name +
                     "\" has another resolution; their edge is left as it is");
        return;
    }
    for (int i = 0; i < n; ++i) {
        // alongX: the edge is a row (fixed z); otherwise a column (fixed x).
        const float a = alongX ? HeightAt(i, mine) : HeightAt(mine, i);
        const float b = alongX ? other.HeightAt(i, theirs) : other.HeightAt(theirs, i);
        // Values are averaged as stored, 0.2 and 0.6 both becoming 0.4, so the edges line up in
        // the world when the two tiles share size.y and base height.
        const float mean = (a + b) * 0.5f;
        if (alongX) {
            SetHeightAt(i, mine, mean);
            other.SetHeightAt(i, theirs, mean);
        } else {
            SetHeightAt(mine, i, mean);
            other.SetHeightAt(theirs, i, mean);
        }
    }
    other.Rebuild();
}

void Terrain::SetNeighbors(Ref<Terrain> left, Ref<Terrain> top, Ref<Terrain> right, Ref<Terrain> bottom) {
    leftNeighbor = left;
    topNeighbor = top;
    rightNeighbor = right;
    bottomNeighbor = bottom;
    const int last = Resolution() - 1;
    // x grows to the right, so column 0 here touches the left tile's last column. The test against
    // `this` keeps a tile named as its own neighbour from averaging its opposite edges.
    if (left && left.get() != this) MatchEdge(*left, false, 0, left->Resolution() - 1);
    if (right && right.get() != this) MatchEdge(*right, false, last, 0);
    if (bottom && bottom.get() != this) MatchEdge(*bottom, true, 0, bottom->Resolution() - 1);
    if (top && top.get() != this) MatchEdge(*top, true, last, 0);
    Rebuild();
}

void RegisterTerrainTypes(Registry& registry) {
    registry.Class<Terrain, Behaviour>("Terrain")
        .Field("size", &Terrain::size)
        .Field("heightmapResolution", &Terrain::heightmapResolution)
        .Field("heights", &Terrain::heights)
        .Field("leftNeighbor", &Terrain::leftNeighbor)
        .Field("topNeighbor", &Terrain::topNeighbor)
        .Field("rightNeighbor", &Terrain::rightNeighbor)
        .Field("bottomNeighbor", &Terrain::bottomNeighbor);
}

}  // namespace arbook
