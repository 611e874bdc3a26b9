// Terrain tiles: the height field becomes the drawn mesh and the collider's ground; neighbours meet.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/terrain/terrain.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class TerrainTest : public EngineTest {
protected:
    // A tile of 3 x 3 points over 10 x 10 units, a value of 1 being 2 units high.
    static Ref<Terrain> Tile(const Vec3& at, std::vector<float> heights, int resolution = 3) {
        auto go = GameObject::Create("Tile");
        go->SetActive(false);
        go->transform()->SetPosition(at);
        go->AddComponent<MeshFilter>();
        go->AddComponent<MeshCollider>();
        auto t = go->AddComponent<Terrain>();
        t->size = {10, 2, 10};
        t->heightmapResolution = resolution;
        t->heights = std::move(heights);
        go->SetActive(true);
        return t;
    }
    static float Ground(float x, float z) {
        RaycastHit hit;
        return Physics::Raycast({x, 10, z}, {0, -1, 0}, hit, 30) ? hit.point.y : -100;
    }
};

TEST_F(TerrainTest, TheHeightsBecomeTheMeshAndTheGroundThatRaysHit) {
    //  z=0: 0 0 0 / z=1: 0 1 0 / z=2: 0 0 0 (a hill in the middle)
    auto t = Tile({100, 1, 0}, {0, 0, 0, 0, 1, 0, 0, 0, 0});
    auto mesh = t->GetComponent<MeshFilter>()->sharedMesh;
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexCount(), 9);
    EXPECT_EQ(mesh->triangles().size(), 24u);
    EXPECT_EQ(mesh->vertices()[4], Vec3(5, 2, 5));
    EXPECT_GT(mesh->normals()[0].y, 0);  // the faces look up
    EXPECT_NEAR(Ground(105, 5), 3, 1e-4f);  // the hill top, over the tile's own height of 1
    EXPECT_NEAR(Ground(100.5f, 0.5f), 1, 1e-4f);
    EXPECT_EQ(Ground(111, 5), -100);  // beside the tile
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({102.5f, 10, 5}, {0, -1, 0}, hit, 30));
    EXPECT_LT(hit.normal.x, 0);  // the hill's west slope faces west
    EXPECT_GT(hit.normal.y, 0);
    EXPECT_NEAR(t->SampleHeight({102.5f, 0, 5}), 2, 1e-4f);
    EXPECT_NEAR(t->SampleHeight({200, 0, 5}), 1, 1e-4f);  // clamped to the east edge
}

TEST_F(TerrainTest, MissingHeightsAreFlatAndAResolutionBelowTwoIsTwo) {
    auto t = Tile({0, 0, 0}, {}, 0);
    EXPECT_EQ(t->GetComponent<MeshFilter>()->sharedMesh->vertexCount(), 4);
    EXPECT_NEAR(Ground(3, 3), 0, 1e-5f);
}

TEST_F(TerrainTest, NeighboursOnEverySideMeetAndOnesOfAnotherResolutionAreLeftAlone) {
    auto centre = Tile({0, 0, 0}, std::vector<float>(9, 0.5f));
    auto top = Tile({0, 0, 10}, std::vector<float>(9, 1.0f));
    auto left = Tile({-10, 0, 0}, std::vector<float>(9, 0.0f));
    auto odd = Tile({10, 0, 0}, std::vector<float>(16, 0.0f), 4);
    centre->SetNeighbors(left, top, odd, {});
    EXPECT_NEAR(Ground(5, 9.999f), 1.5f, 0.01f);  // (0.5 + 1) / 2 of 2 units
    EXPECT_NEAR(Ground(5, 10.001f), 1.5f, 0.01f);
    EXPECT_NEAR(Ground(-0.001f, 5), 0.5f, 0.01f);
    EXPECT_NEAR(Ground(0.001f, 5), 0.5f, 0.01f);
    EXPECT_NEAR(Ground(10.5f, 5), 0, 0.01f);  // the odd one is unchanged
    EXPECT_TRUE(Log::Contains("has another resolution"));
    EXPECT_EQ(centre->topNeighbor.get(), top.get());
    EXPECT_FALSE(centre->bottomNeighbor);
}

}  // namespace
