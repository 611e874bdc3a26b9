/*
 * Casts rays at box, sphere and quad colliders and checks which one is hit, how far away, at which
 * point and with which surface normal. One test changes a single collider between casts, by scale,
 * rotation, layer, activity and destruction, and expects the very next cast to see the change with
 * no frame run in between. The last test turns layer names into numbers and bit masks, the form a
 * cast takes to choose its layers. The fixture clears the static physics state after the engine is
 * set up.
 */
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class PhysicsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterPhysicsTypes(Registry::Get());
        ResetPhysicsStatics();
    }
    // Returns the collider; its object is reached through gameObject(). Sizes keep their defaults,
    // so a box reaches 0.5 to each side and a sphere has a radius of 0.5.
    template <class C>
    static Ref<C> Make(const std::string& name, Vec3 pos, int layer = 0) {
        auto go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->layer = layer;
        return go->template AddComponent<C>();
    }
};

TEST_F(PhysicsTest, NearestHitAcrossShapes) {
    auto box = Make<BoxCollider>("box", {0, 0, 10});
    auto sphere = Make<SphereCollider>("sphere", {0, 0, 5});
    auto quad = Make<MeshCollider>("quad", {0, 0, 3});
    // A mesh collider gets its shape here, a flat square facing the ray at z = 3.
    quad->SetPrimitive("quad");
    struct Case {
        const char* what;
        Vec3 origin, dir;
        float maxDistance;
        const char* hitName;  // nullptr: no hit
        float distance;
        Vec3 normal;
    };
    // The first ray also passes through the sphere at 4.5 and the box at 9.5, so the quad must win
    // by distance and not by order of creation. A length of 2.5 ends before the quad at 3. From x
    // = -3 the sphere's surface at -0.5 is 2.5 away, as is the box's top at 0.5 from y = 3.
    const Case cases[] = {
        {"quad nearest", {0, 0, 0}, {0, 0, 1}, 100, "quad", 3, {0, 0, -1}},
        {"beyond length", {0, 0, 0}, {0, 0, 1}, 2.5f, nullptr, 0, {}},
        {"sphere from the side", {0, 0, 5}, {1, 0, 0}, 100, nullptr, 0, {}},  // starts inside: no hit
        {"sphere surface", {-3, 0, 5}, {1, 0, 0}, 100, "sphere", 2.5f, {-1, 0, 0}},
        {"box face", {0, 3, 10}, {0, -1, 0}, 100, "box", 2.5f, {0, 1, 0}},
        {"miss", {0, 0, 0}, {0, 1, 0}, 100, nullptr, 0, {}},
        {"behind", {0, 0, 0}, {0, 0, -1}, 100, nullptr, 0, {}},
    };
    for (const auto& c : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast(c.origin, c.dir, hit, c.maxDistance);
        ASSERT_EQ(got, c.hitName != nullptr) << c.what;
        // After a miss there is no collider in the result to look at.
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject()->name, c.hitName) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4) << c.what;
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-4) << c.what;
        EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.dir) * c.distance)), 0, 1e-4) << c.what;
    }
}

TEST_F(PhysicsTest, CollidersFollowTransformsLayersAndActivity) {
    auto box = Make<BoxCollider>("box", {0, 0, 10}, 8);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4);
    // Scaled and turned: the box is 4 deep along world Z now.
    box->transform()->SetLocalScale({1, 1, 4});
    box->transform()->SetLocalRotation(math::Euler(0, 90, 0));
    // This replaces the first scale. Turned by 90 degrees about Y, the box's own X axis lies along
    // world Z, so the 4 has to be on X. The front is then at 10 - 2 = 8; with the 4 on Z it would
    // still be at 9.5.
    box->transform()->SetLocalScale({4, 1, 1});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4);
    // Masks.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 0));
    // A mask has one bit per layer, so layer 8 needs 1 << 8 and not the number 8.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 8));
    box->gameObject()->layer = LayerMask::kIgnoreRaycastLayer;
    // A cast without a mask leaves this layer out.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // Back to an ordinary layer, so that the misses below come from the collider's state alone.
    box->gameObject()->layer = 0;
    // Disabled, inactive, destroyed.
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    box->SetEnabled(true);
    box->gameObject()->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    box->gameObject()->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    Destroy(box->gameObject());
    // The destroyed object is out of the way at once, without waiting for the end of a frame.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
}

TEST_F(PhysicsTest, LayerNames) {
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    // An unknown name gives -1, which must be checked before it is used as a shift.
    EXPECT_EQ(LayerMask::NameToLayer("nope"), -1);
    LayerMask::SetLayerName(9, "Pages");
    // "Default" is layer 0 and "Pages" layer 9, so the mask is 1 + 512 = 513.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Pages"}), 1 | (1 << 9));
    EXPECT_EQ(LayerMask::LayerToName(9), "Pages");
}

}  // namespace
