// Clips that move transforms: each interpolation pinned at known times, cross-fades blending by weight,
// a clip's end pose, the Animator's clip, what the dump shows, and curves that are refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/animation/register_types.h"
#include "platform/core/paths.h"
#include "platform/core/scene_data.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Compares each component on its own within 0.0001, since the interpolated values are floats; the
// label tells which sample failed.
void ExpectNear(const Vec3& got, const Vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// Writes small clips whose values can be worked out by hand, then samples them directly or plays
// them on objects. Frame lengths are given explicitly, so the clip time after each step is known.
class Curves : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        ResetAnimationStatics();
        RegisterAnimationTypes(Registry::Get());
        // Every interpolation on one clip, each on its own child.
        Write("animations/all.json", R"({"format": 1, "length": 4, "curves": [
          {"path": "Step", "property": "position", "interpolation": "step",
           "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 2, 3]}, {"time": 2, "value": [4, 4, 4]}]},
          {"path": "Line", "property": "position",
           "keys": [{"time": 1, "value": [0, 0, 0]}, {"time": 3, "value": [2, 4, -2]}]},
          {"path": "Ease", "property": "scale", "interpolation": "cubic",
           "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [2, 2, 2]}]},
          {"path": "Push", "property": "position", "interpolation": "cubic",
           "keys": [{"time": 0, "value": [0, 0, 0], "outTangent": [2, 0, 0]}, {"time": 1, "value": [1, 0, 0]}]},
          {"path": "Turn", "property": "rotation",
           "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]},
          {"path": "Spin", "property": "eulerAngles",
           "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 4, "value": [0, 360, 0]}]},
          {"path": "Snap", "property": "rotation", "interpolation": "step",
           "keys": [{"time": 0, "value": [0, 0, 0, 1]}, {"time": 2, "value": [0, 0.7071068, 0, 0.7071068]}]}]})");
        // Each curve here has a single key, so the pose stays the same at any time and only the
        // weights change the result. Both clips loop, so neither ends by itself during a fade, and
        // only this one has a scale curve.
        Write("animations/left.json", R"({"format": 1, "length": 1, "loop": true, "curves": [
          {"path": "Arm", "property": "position", "keys": [{"time": 0, "value": [-1, 0, 0]}]},
          {"path": "Arm", "property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}]},
          {"path": "Arm", "property": "scale", "keys": [{"time": 0, "value": [2, 2, 2]}]}]})");
        Write("animations/right.json", R"({"format": 1, "length": 1, "loop": true, "curves": [
          {"path": "Arm", "property": "position", "keys": [{"time": 0, "value": [1, 0, 0]}]},
          {"path": "Arm", "property": "rotation", "keys": [{"time": 0, "value": [0, 90, 0]}]}]})");
        // Without a path the curve moves the object that carries the animation. It rises 10 units
        // per second, so y is ten times the clip time until it reaches 3 at 0.3 s.
        Write("animations/hop.json", R"({"format": 1, "length": 0.3, "curves": [
          {"property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.3, "value": [0, 3, 0]}]}]})");
        // A single state and no parameters: the Animator has to enter it by itself, since the test
        // never asks for a state.
        Write("animators/hopper.json", R"({"format": 1, "states": [{"name": "Hop", "clip": "animations/hop"}]})");
    }
    // Makes a root with one empty child per name. The names have to match the curves' paths,
    // because that is how a clip finds what it moves.
    static Ref<GameObject> Rig(const std::vector<std::string>& children) {
        auto root = GameObject::Create("rig");
        for (const auto& c : children) GameObject::Create(c, root->transform());
        return root;
    }
    // The tests use the result without checking it, so ask only for names that were given to Rig.
    static Transform* Child(GameObject& root, const std::string& name) { return root.transform()->Find(name); }
};

// The heading a rotation gives the forward axis, in degrees about Y.
float Heading(const Quat& q) {
    const Vec3 f = math::Rotate(q, Vec3(0, 0, 1));
    // Taking x before z measures from +Z towards +X: a quarter turn about Y sends forward to (1,
    // 0, 0), and atan2(1, 0) is 90. Results lie within -180 to 180, so a turn of 270 reads as -90.
    return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace

TEST_F(Curves, EachInterpolationGivesItsKnownValuesAtKnownTimes) {
    auto clip = AssetDatabase::Load<AnimationClip>("animations/all");
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->curves.size(), 7u);
    // The cases below name curves by their position in all.json: 0 Step, 1 Line, 2 Ease, 3 Push, 4
    // Turn, 5 Spin, 6 Snap. Putting a curve in between shifts them.
    const auto& c = clip->curves;
    struct Case {
        int curve;
        double time;
        Vec3 want;
    };
    // A step curve keeps a key's value until the next key's time is reached, so 1.99 still gives
    // the second key and 2.0 the third. Line runs from 1 to 3 s, so 1.5 s is a quarter of the way:
    // 0.25 of (2, 4, -2) is (0.5, 1, -0.5). Outside the keys the nearest key's value holds.
    const Case vectors[] = {
        {0, 0.5, {0, 0, 0}}, {0, 1.0, {1, 2, 3}}, {0, 1.99, {1, 2, 3}}, {0, 2.0, {4, 4, 4}}, {0, 9, {4, 4, 4}},
        {1, 0.0, {0, 0, 0}}, {1, 1.5, {0.5, 1, -0.5}}, {1, 2.0, {1, 2, -1}}, {1, 3.5, {2, 4, -2}},
        // Zero tangents: smoothstep, 0.15625 of the way at a quarter, half way at the half.
        {2, 0.25, {1.15625f, 1.15625f, 1.15625f}}, {2, 0.5, {1.5f, 1.5f, 1.5f}},
        // Leaving the first key at 2 per second: 0.125 * 2 above the smoothstep's 0.5.
        {3, 0.5, {0.75f, 0, 0}},
    };
    for (const auto& k : vectors)
        ExpectNear(c[static_cast<std::size_t>(k.curve)].SampleVector(k.time), k.want,
                   "curve " + std::to_string(k.curve) + " at " + std::to_string(k.time));
    struct Turn {
        int curve;
        double time;
        float heading;
    };
    // Spin has to interpolate the angles themselves: as rotations, 0 and 360 degrees are the same
    // and nothing would turn. At 3 s it stands at 270, which Heading gives as -90. Snap's second
    // key is a quaternion for 90 degrees about Y.
    const Turn turns[] = {{4, 0.5, 45}, {4, 0.25, 22.5f}, {4, 2, 90},
                          {5, 1, 90}, {5, 2, 180}, {5, 3, -90},  // a full circle in one curve
                          {6, 1.9, 0}, {6, 2.0, 90}};
    // The remainder folds the difference into -180 to 180, so a heading of -180 where 180 is
    // wanted differs by -360, which counts as 0.
    for (const auto& t : turns)
        EXPECT_NEAR(std::remainder(Heading(c[static_cast<std::size_t>(t.curve)].SampleRotation(t.time)) - t.heading, 360.0f), 0, 1e-3f)
            << "curve " << t.curve << " at " << t.time;
}

TEST_F(Curves, APlayingClipMovesTheObjectsItsPathsNameAndIgnoresMissingOnes) {
    auto rig = Rig({"Step", "Line", "Turn"});  // no Ease, Push, Spin or Snap: their curves move nothing
    auto a = rig->AddComponent<Animation>();
    a->clip = AssetDatabase::Load<AnimationClip>("animations/all");
    a->Play();
    // The first frame after Play already counts in full, so the clip is at 0.5 s here and at 1.5 s
    // after the next two.
    Frames(1, 0.5f);  // before Line's first key: its first value
    ExpectNear(Child(*rig, "Line")->localPosition(), {0, 0, 0}, "Line at 0.5");
    Frames(2, 0.5f);
    ExpectNear(Child(*rig, "Step")->localPosition(), {1, 2, 3}, "Step at 1.5");
    ExpectNear(Child(*rig, "Line")->localPosition(), {0.5f, 1, -0.5f}, "Line at 1.5");
    // Turn's last key is at 1 s while the clip lasts 4 s, so at 1.5 s the curve holds its last
    // value.
    EXPECT_NEAR(Heading(Child(*rig, "Turn")->localRotation()), 90, 1e-3f);
    ExpectNear(rig->transform()->localPosition(), {0, 0, 0}, "the animated object itself has no curve");
}

TEST_F(Curves, ACrossFadeBlendsByWeightAndHandsBackWhatOnlyTheOldClipMoved) {
    auto rig = Rig({"Arm"});
    Transform* arm = Child(*rig, "Arm");
    auto a = rig->AddComponent<Animation>();
    // The clips are loaded by path but played by their file's name, as in Play("left").
    a->clips = {AssetDatabase::Load<AnimationClip>("animations/left"), AssetDatabase::Load<AnimationClip>("animations/right")};
    a->Play("left");
    Frames(2, 0.1f);
    ExpectNear(arm->localPosition(), {-1, 0, 0}, "left alone");
    ExpectNear(arm->localScale(), {2, 2, 2}, "left alone");
    // With frames of 0.1 s a fade of 0.4 s moves the weight by 0.25 a frame, so it is complete
    // after four frames.
    a->CrossFade("right", 0.4f);
    Frames(2, 0.1f);  // right 0.25 then 0.5: half and half
    ASSERT_NEAR(a->GetState("right")->weight, 0.5f, 1e-5f);
    ExpectNear(arm->localPosition(), {0, 0, 0}, "half way");
    EXPECT_NEAR(Heading(arm->localRotation()), 45, 1e-3f);
    // Only left scales the arm: its half weight blends with the arm's own scale of 1.
    ExpectNear(arm->localScale(), {1.5f, 1.5f, 1.5f}, "half way");
    Frames(1, 0.1f);  // right at 0.75
    // A quarter of left's -1 and three quarters of right's 1 give 0.5.
    ExpectNear(arm->localPosition(), {0.5f, 0, 0}, "three quarters");
    // The fourth frame of the fade brings right to full weight and stops left; the fifth shows
    // that the pose then stays.
    Frames(2, 0.1f);
    EXPECT_FALSE(a->IsPlaying("left"));
    ExpectNear(arm->localPosition(), {1, 0, 0}, "right alone");
    // Nothing writes the scale once left has stopped, so it has to be given back. Left alone, it
    // would keep the last blend, 0.25 * 2 + 0.75 * 1 = 1.25.
    ExpectNear(arm->localScale(), {1, 1, 1}, "the arm's own scale again");
    EXPECT_NEAR(Heading(arm->localRotation()), 90, 1e-3f);
}

TEST_F(Curves, AClipThatEndsLeavesItsEndPoseAndTheAnimatorPlaysItsStatesClip) {
    auto hopper = GameObject::Create("hopper");
    auto a = hopper->AddComponent<Animation>();
    a->clip = AssetDatabase::Load<AnimationClip>("animations/hop");
    a->Play();
    Frames(2, 0.125f);  // 0.25 s in
    EXPECT_NEAR(hopper->transform()->localPosition().y, 2.5f, 1e-4f);
    // The time would now be 0.375 s, past the 0.3 s length. The last key must still be written in
    // the frame that stops the clip, or the object would stay at 2.5.
    Frames(1, 0.125f);  // past its end: it stops at its last key
    EXPECT_FALSE(a->isPlaying());
    EXPECT_NEAR(hopper->transform()->localPosition().y, 3, 1e-4f);
    // 7 lies outside the clip's range of 0 to 3, so any further write by the stopped clip would be
    // seen.
    hopper->transform()->SetLocalPosition({0, 7, 0});
    Frames(2, 0.1f);  // nothing plays: the transform is its own again
    EXPECT_NEAR(hopper->transform()->localPosition().y, 7, 1e-4f);

    auto other = GameObject::Create("other");
    auto animator = other->AddComponent<Animator>();
    animator->controller = AssetDatabase::Load<AnimatorController>("animators/hopper");
    Frames(1, 0.1f);
    // After two frames of 0.1 s the height is 1, which is the clip at 0.1 s: the first frame
    // enters the state at time 0 and only the second one advances it.
    Frames(1, 0.1f);
    EXPECT_NEAR(other->transform()->localPosition().y, 1, 1e-4f);
    // By now 0.6 s have been played, twice the clip's length, and since it does not loop the pose
    // must stay at the last key.
    Frames(5, 0.1f);  // holds at its end
    EXPECT_NEAR(other->transform()->localPosition().y, 3, 1e-4f);
    const auto dumped = SceneData::DumpObject(*other, /*withState=*/true)["components"][0];
    // The time shown stops at the clip's length, 0.3, and does not go on counting the frames spent
    // holding the end pose.
    EXPECT_EQ(dumped["state"], nlohmann::json::parse(R"({"state": "Hop", "clip": "hop", "time": 0.3})"));
}

TEST_F(Curves, TheDumpShowsThePlayingClipsWithTimeAndWeightAndReadsBackAsACopy) {
    auto rig = Rig({"Arm"});
    auto a = rig->AddComponent<Animation>();
    a->clips = {AssetDatabase::Load<AnimationClip>("animations/left"), AssetDatabase::Load<AnimationClip>("animations/right")};
    a->Play("left");
    Frames(3, 0.1f);
    a->CrossFade("right", 0.4f);
    Frames(2, 0.1f);
    const auto state = SceneData::DumpObject(*rig, /*withState=*/true)["components"][0]["state"];
    // Left has played five frames of 0.1 s and right two, and two steps of 0.25 put both weights
    // at 0.5. The JSON is compared exactly, so the dump has to write these sums of floats as tidy
    // numbers.
    EXPECT_EQ(state, nlohmann::json::parse(R"({"playing": [{"clip": "left", "time": 0.5, "weight": 0.5},
                                                           {"clip": "right", "time": 0.2, "weight": 0.5}]})"));
    // Only the presence of the component on the copy is checked, not whether its clips go on
    // playing.
    auto copy = Engine::Get().Instantiate(*rig);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->GetComponent<Animation>());
}

TEST_F(Curves, BadCurvesAreRefusedWithWhereAndWhy) {
    struct Case {
        const char* curve;
        const char* error;
    };
    // Some cases sit right on a rule. Equal key times are refused, not only falling ones. 1e300 is
    // a valid JSON number but too large for a float. A zero quaternion has no direction to
    // normalise. Tangents are refused on a curve without an interpolation, as that one is linear.
    // A cubic rotation may give its keys as three angles, but its tangents need four numbers, one
    // per quaternion component.
    const Case cases[] = {
        {R"({"property": "colour", "keys": [{"time": 0, "value": [0, 0, 0]}]})",
         "expected \"position\", \"rotation\", \"eulerAngles\" or \"scale\""},
        {R"({"property": "position", "interpolation": "smooth", "keys": [{"time": 0, "value": [0, 0, 0]}]})",
         "expected \"step\", \"linear\" or \"cubic\""},
        {R"({"property": "position", "keys": []})", "expected a list of one or more keys"},
        {R"({"property": "position", "keys": [{"time": 0.5, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 0, 0]}]})",
         "expected a time after the previous key's"},
        {R"({"property": "position", "keys": [{"time": 2, "value": [0, 0, 0]}]})", "expected a time from 0 to the clip's length"},
        {R"({"property": "scale", "keys": [{"time": 0, "value": [1, 1]}]})", "expected 3 numbers [x, y, z]"},
        {R"({"property": "scale", "keys": [{"time": 0, "value": [1, 1e300, 1]}]})", "expected 3 numbers [x, y, z]"},
        {R"({"property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0, 0]}]})", "expected a quaternion that is not zero"},
        {R"({"property": "position", "keys": [{"time": 0, "value": [0, 0, 0], "outTangent": [1, 0, 0]}]})",
         "tangents are for cubic curves"},
        {R"({"property": "rotation", "interpolation": "cubic", "keys": [{"time": 0, "value": [0, 0, 0], "inTangent": [0, 0, 0]}]})",
         "expected 4 numbers per second"},
    };
    for (const auto& c : cases) {
        // Each case writes the same asset name again, so the cache has to be emptied or a load
        // could be answered from an earlier round.
        AssetDatabase::ClearCache();
        // The line break puts the curve on the file's second line, so the position expected below
        // shows that the error points at the curve and not merely at the file.
        Write("animations/bad.json", std::string("{\"format\": 1, \"length\": 1,\n \"curves\": [") + c.curve + "]}");
        std::string error;
        EXPECT_FALSE(AssetDatabase::Load<AnimationClip>("animations/bad", &error)) << c.curve;
        // Searching backwards from position 0 can match only at the very start, so this tests how
        // the message begins.
        EXPECT_EQ(error.rfind("animations/bad.json:2", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(Curves, EveryContentClipLoads) {
    // Switches from the fixture's temporary clips to the real content folder, which the asset
    // paths are then resolved against.
    Paths::SetContent(ARBOOK_CONTENT_DIR);
    int count = 0;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(ARBOOK_CONTENT_DIR) / "animations")) {
        std::string error;
        // Each entry in the folder is taken for a clip, so a file of another kind or a subfolder
        // placed there would make this fail.
        EXPECT_TRUE(AssetDatabase::Load<AnimationClip>("animations/" + f.path().stem().string(), &error)) << error;
        ++count;
    }
    // An empty folder would otherwise pass without having loaded anything.
    EXPECT_GT(count, 0);
}
