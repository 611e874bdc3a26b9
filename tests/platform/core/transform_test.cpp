/*
 * Checks that transforms keep local and world placement consistent while objects are re-parented,
 * rotated, moved and scaled. Expected values are worked out by hand for a turn of 90 degrees about
 * Y, which takes +Z to +X and +X to -Z. Within each test the steps build on one another, so
 * changing one step shifts the expected values of those after it. The last test reads a
 * grandchild's placement after every change above it, so a stale cached matrix would show up as a
 * wrong position.
 */
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using TransformTest = EngineTest;

// Compares by the distance between the points, so the tolerance of 1e-4 covers all three axes
// together. On failure it prints the actual value `a` and the label of the step.
void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(glm::length(a - b), 0, 1e-4) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

TEST_F(TransformTest, ParentingKeepsWorldOrLocalPlacement) {
    auto parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetLocalRotation(math::Euler(0, 90, 0));
    parent->transform()->SetLocalScale({2, 2, 2});
    auto child = GameObject::Create("child");
    child->transform()->SetPosition({10, 0, 2});

    child->transform()->SetParent(parent->transform(), true);
    ExpectNear(child->transform()->position(), {10, 0, 2}, "world kept");
    // (0,0,2) from the parent: unrotate by 90 about Y gives (-2,0,0); unscale by 2 gives (-1,0,0).
    ExpectNear(child->transform()->localPosition(), {-1, 0, 0}, "local after keep");
    // The kept world scale of 1 under a parent scaled by 2 means that the child's local scale is
    // now 0.5.
    ExpectNear(child->transform()->lossyScale(), {1, 1, 1}, "world scale kept");

    // With `false` the local values stay as they are and become world values, so the child jumps
    // from (10,0,2) to (-1,0,0).
    child->transform()->SetParent(nullptr, false);
    ExpectNear(child->transform()->position(), {-1, 0, 0}, "local kept as world");
    // Keeping the world placement earlier left the child with a local turn of -90 about Y and a
    // scale of 0.5. Both are reset so that the expected values below depend on the parent's turn
    // and scale alone.
    child->transform()->SetLocalRotation(math::Identity());
    child->transform()->SetLocalScale({1, 1, 1});
    child->transform()->SetParent(parent->transform(), false);
    // local (-1,0,0) scaled to (-2,0,0), turned 90 about Y to (0,0,2), moved by (10,0,0).
    ExpectNear(child->transform()->position(), {10, 0, 2}, "world from local");
    // (0,0,1) plus the child's local (-1,0,0) is (-1,0,1); scaled by 2 it is (-2,0,2), turned 90
    // about Y it is (2,0,2), and moved by (10,0,0) it is (12,0,2).
    ExpectNear(child->transform()->TransformPoint({0, 0, 1}), {12, 0, 2}, "point");
    // A direction is only turned: neither the parent's scale of 2 nor its position takes part, so
    // the length stays 1.
    ExpectNear(child->transform()->TransformDirection({0, 0, 1}), {1, 0, 0}, "direction");
    ExpectNear(child->transform()->InverseTransformPoint({12, 0, 2}), {0, 0, 1}, "inverse point");
    ExpectNear(child->transform()->forward(), {1, 0, 0}, "forward");
    ExpectNear(child->transform()->right(), {0, 0, -1}, "right");
    ExpectNear(child->transform()->up(), {0, 1, 0}, "up");

    // A cycle is refused.
    Log::Clear();
    // The child already hangs under the parent, so this would close a loop. The parent must stay a
    // root, with a single log entry.
    parent->transform()->SetParent(child->transform());
    EXPECT_EQ(parent->transform()->parent(), nullptr);
    EXPECT_EQ(Log::Entries().size(), 1u);
    // Sibling order.
    auto second = GameObject::Create("second", parent->transform());
    // The first child holds index 0, so a newly created one is appended at 1.
    EXPECT_EQ(second->transform()->GetSiblingIndex(), 1);
    second->transform()->SetAsFirstSibling();
    EXPECT_EQ(parent->transform()->GetChild(0), second->transform());
}

TEST_F(TransformTest, RotateInSelfAndWorldSpaceAndLookAt) {
    auto go = GameObject::Create("x");
    Transform* t = go->transform();
    t->SetLocalRotation(math::Euler(0, 90, 0));  // facing +X
    t->Rotate({90, 0, 0}, Space::Self);        // pitch about its own right (-Z): nose down
    ExpectNear(t->forward(), {0, -1, 0}, "self pitch");
    t->SetLocalRotation(math::Euler(0, 90, 0));
    t->Rotate({90, 0, 0}, Space::World);  // about world X: forward +X unchanged
    ExpectNear(t->forward(), {1, 0, 0}, "world pitch");
    // At the origin the `LookAt` target is also the direction looked in, so (0,0,-5) must give a
    // forward of (0,0,-1).
    t->SetPosition({0, 0, 0});
    t->LookAt(Vec3(0, 0, -5));
    ExpectNear(t->forward(), {0, 0, -1}, "look back");
    ExpectNear(t->up(), {0, 1, 0}, "up kept");
    // The second argument replaces the default up of +Y. It is at right angles to the new forward,
    // so it can be met exactly.
    t->LookAt(Vec3(3, 0, 0), Vec3(0, 0, 1));
    ExpectNear(t->forward(), {1, 0, 0}, "look right");
    ExpectNear(t->up(), {0, 0, 1}, "custom up");
    // Without a space argument the move follows the object's own axes: forward is +X here, so
    // (0,0,2) becomes (2,0,0) in the world.
    t->Translate({0, 0, 2});
    ExpectNear(t->position(), {2, 0, 0}, "translate along forward");
}

}  // namespace

namespace {

// The world matrix is cached: every kind of change up the chain must still reach a grandchild that was
// read (and cached) before the change.
TEST_F(TransformTest, CachedWorldPlacementFollowsEveryChangeUpTheChain) {
    auto top = GameObject::Create("top");
    auto mid = GameObject::Create("mid", top->transform());
    auto leaf = GameObject::Create("leaf", mid->transform());
    leaf->transform()->SetLocalPosition({0, 0, 1});
    auto other = GameObject::Create("other");
    other->transform()->SetPosition({0, 5, 0});
    // `leafWorld` is where leaf must be after this change and all those before it.
    struct Step {
        const char* what;
        std::function<void()> change;
        Vec3 leafWorld;
    };
    // Order matters, as each change starts from the previous state. Turning mid takes leaf's
    // (0,0,1) to (1,0,0), which with top at x=1 gives x=2. Scaling top by 2 gives 1 + 2*1 = 3.
    // Putting mid at the world origin makes its local x (0-1)/2 = -0.5 and leaves leaf at x=2.
    // Under the unscaled `other`, leaf is at -0.5 + 1 = 0.5.
    const std::vector<Step> steps = {
        {"untouched", [] {}, {0, 0, 1}},
        {"top moved", [&] { top->transform()->SetLocalPosition({1, 0, 0}); }, {1, 0, 1}},
        {"mid turned", [&] { mid->transform()->SetLocalEulerAngles({0, 90, 0}); }, {2, 0, 0}},
        {"top scaled", [&] { top->transform()->SetLocalScale({2, 2, 2}); }, {3, 0, 0}},
        {"mid moved in world", [&] { mid->transform()->SetPosition({0, 0, 0}); }, {2, 0, 0}},
        {"mid re-parented, local kept", [&] { mid->transform()->SetParent(other->transform(), false); },
         {0.5f, 5, 0}},  // mid's local (-0.5, 0, 0) now under (0, 5, 0)
        {"new parent moved", [&] { other->transform()->Translate({0, 1, 0}); }, {0.5f, 6, 0}},
        {"leaf made a root, world kept", [&] { leaf->transform()->SetParent(nullptr, true); }, {0.5f, 6, 0}},
        {"old parent moved again", [&] { other->transform()->Translate({0, 1, 0}); }, {0.5f, 6, 0}},
    };
    // Each pass reads leaf after the change, which also fills the cache that the next change must
    // invalidate. The "untouched" step is there to fill it for the first time.
    for (const auto& s : steps) {
        s.change();
        ExpectNear(leaf->transform()->position(), s.leafWorld, s.what);
        // The matrix and the inverse are checked besides the position, since any of the three
        // could go stale by itself. The matrix applied to the origin gives leaf's world position,
        // and the inverse must take that position back to the origin.
        ExpectNear(Vec3(leaf->transform()->localToWorldMatrix() * Vec4(0, 0, 0, 1)), s.leafWorld, s.what);
        ExpectNear(leaf->transform()->InverseTransformPoint(s.leafWorld), {0, 0, 0}, s.what);
    }
}

}  // namespace
