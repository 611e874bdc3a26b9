// Scale, spin and orientation behaviours placed on models.
#include <gtest/gtest.h>

#include "effects/orientation_behaviours.h"
#include "effects/scale_behaviours.h"
#include "platform/core/log.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/tweens/tween.h"
#include "support/app_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Each test places one behaviour on a fresh object, drives frames with Seconds or Frames, and
// reads back the transform.
class Behaviours : public AppTest {
protected:
    template <class T>
    Ref<T> Make(Vec3 scale = Vec3(2, 3, 4)) {
        // The scale is set before the component is added, so a behaviour that records its size on
        // creation sees it. The default (2, 3, 4) differs on each axis, so a result such as (2, 0,
        // 4) shows which axis was changed.
        auto go = GameObject::Create("Model");
        go->transform()->SetLocalScale(scale);
        return go->AddComponent<T>();
    }
};

// Compares axis by axis with EXPECT, so a failure on x still reports y and z. Tests that
// accumulate rotation over frames pass a wider tolerance than the default.
void ExpectVec(const Vec3& got, const Vec3& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(Behaviours, ScaleModel2DShrinksOnlyItsAxesAndAScaleInRestartsFromZero) {
    auto m = Make<ScaleModel2D>();
    m->axis = ScaleModel2D::Axis::XZ;
    m->tweenDuration = 1;
    m->transform()->SetLocalScale({2, 5, 4});  // y was resized since creation
    m->ScaleOut();
    Seconds(0.5f);
    EXPECT_EQ(m->transform()->localScale().y, 5) << "the axis not chosen stays at its current value";
    // 0.5 + 0.6 seconds overruns the one-second tween a little, so the end value is read after the
    // tween has finished.
    Seconds(0.6f);
    ExpectVec(m->transform()->localScale(), {0, 5, 0});

    m->ScaleOut();
    // Stopping at 0.4 of 1 second leaves the shrink unfinished, so ScaleIn has a running tween to
    // cancel. The y that returns is the 3 from Make, not the 5 set later.
    Seconds(0.4f);
    m->ScaleIn();  // cancels the shrink: starts from zero on x and z, y back to the recorded size
    ExpectVec(m->transform()->localScale(), {0, 3, 0});
    Seconds(1.1f);
    ExpectVec(m->transform()->localScale(), {2, 3, 4});

    // The identity variant brings the chosen axes to 1 instead of their recorded 2 and 4, and y
    // keeps its 3.
    m->ScaleInIdentity();
    Seconds(1.1f);
    ExpectVec(m->transform()->localScale(), {1, 3, 1});
}

TEST_F(Behaviours, ScaleModel1DScaleInTwiceCancelsOnlyItsOwnTween) {
    auto m = Make<ScaleModel1D>();
    m->axis = ScaleModel1D::Axis::y;
    m->tweenDuration = 1;
    m->tweenType = Ease::Linear;
    // This move lasts 2 seconds, so it is still running when the second ScaleIn comes at 0.5
    // seconds. Cancelling every tween of the object would stop it too.
    auto rise = Tween::MoveLocalY(m->gameObject(), 2, 2);
    m->ScaleIn();
    EXPECT_EQ(m->transform()->localScale().y, 0);
    Seconds(0.5f);
    // The id is copied before the second ScaleIn, so the old tween can still be asked about
    // afterwards.
    const int first = m->scaleTween;
    m->ScaleIn();
    EXPECT_FALSE(Tween::IsTweening(first));
    EXPECT_TRUE(rise.IsTweening()) << "another tween of the object goes on";
    ExpectVec(m->transform()->localScale(), {2, 0, 4});
    // Half of a linear one-second tween from 0 to 3 is 1.5. Had the second call not restarted it,
    // y would already be near 3.
    Seconds(0.5f);
    EXPECT_NEAR(m->transform()->localScale().y, 1.5f, 0.05f);
    Seconds(0.6f);
    ExpectVec(m->transform()->localScale(), {2, 3, 4});
}

TEST_F(Behaviours, TimelineEventHelperKeepsTheScaleOfItsFirstScaleIn) {
    auto h = Make<TimelineEventHelper>();
    h->ScaleObjectIn(0.2f);
    EXPECT_EQ(h->transform()->localScale(), Vec3(0));
    Seconds(0.3f);
    ExpectVec(h->transform()->localScale(), {2, 3, 4});
    // The odd size in between shows that the second scale-in goes back to the first recorded size
    // and does not record (9, 9, 9).
    h->transform()->SetLocalScale({9, 9, 9});
    h->ScaleObjectIn(0.2f);
    Seconds(0.3f);
    ExpectVec(h->transform()->localScale(), {2, 3, 4});

    auto fresh = Make<TimelineEventHelper>();
    fresh->ScaleObjectOut(0.2f);  // before any scale-in: nothing recorded
    Seconds(0.3f);
    fresh->ScaleObjectIn(0.2f);
    Seconds(0.3f);
    // The object ends at zero, not at the (2, 3, 4) it had before: a scale-out that comes first
    // loses the size for the later scale-in.
    ExpectVec(fresh->transform()->localScale(), {0, 0, 0});
    fresh->StartParticleSystem();  // no particle system: nothing happens
}

TEST_F(Behaviours, TimelineEventHelperSwitchesTheParticlesOfItsObject) {
    auto h = Make<TimelineEventHelper>();
    auto p = h->gameObject()->AddComponent<ParticleSystem>();
    // Play on awake is turned off and the system stopped, so that isPlaying below can only come
    // from the helper's call.
    p->main.playOnAwake = false;
    p->Stop();
    h->StartParticleSystem();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(h->particles.get(), p.get()) << "found at first use and kept";
    // The half second moves the system's clock on, so the time below 0.01 at the end shows a real
    // restart.
    Seconds(0.5f);
    h->StopParticleSystem();
    EXPECT_FALSE(p->isEmitting());
    h->ResetAndPlayParticleSystem();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_LT(p->time(), 0.01f);
}

TEST_F(Behaviours, SpinOfZeroSecondsTurnsAtOnceAndATimedSpinEndsOnItsTurns) {
    auto s = Make<SpinInTimeline>();
    // A quarter turn is 90 degrees. The timed spin of 2 turns then adds 720 degrees to that, which
    // reads as 90 again, so it must end exactly on whole turns from where it began.
    s->rotations = 0.25f;
    s->axis = SpinInTimeline::Axis::y;
    s->Spin(0);
    ExpectVec(s->transform()->eulerAngles(), {0, 90, 0});
    s->rotations = 2;
    s->Spin(1);
    Seconds(1.1f);
    ExpectVec(s->transform()->eulerAngles(), {0, 90, 0});
}

TEST_F(Behaviours, ScalesPulsesFromOneToFourInOneAndAHalfSeconds) {
    auto s = Make<Scales>(Vec3(1));
    Frames(1);  // Start records the scale, and the first update grows it
    // Growing by 3 in 1.5 seconds is 2 a second. With the first frame of 0.02 seconds, 1.48
    // seconds have passed: 1 + 2 x 1.48 = 3.96. Three more frames cross the 1.5 seconds.
    Seconds(1.46f);
    EXPECT_NEAR(s->transform()->localScale().x, 3.96f, 0.01f);
    Frames(3);
    EXPECT_LT(s->transform()->localScale().x, 1.1f) << "snapped back to the start";
}

TEST_F(Behaviours, StretchInRisesFromTheGroundToFullHeight) {
    auto s = Make<StretchIn>(Vec3(1, 2, 1));
    s->timeToScaleIn = 1;
    // After the first frame the model is flat and 1 below its starting y of 0; after the scale-in
    // it is 1 above it. Both offsets are half the full y scale of 2.
    Frames(1);
    EXPECT_EQ(s->transform()->localScale().y, 0);
    EXPECT_EQ(s->transform()->localPosition().y, -1);
    s->ScaleIn();
    Seconds(1.1f);
    EXPECT_NEAR(s->transform()->localScale().y, 2, 0.05f);
    EXPECT_NEAR(s->transform()->localPosition().y, 1, 0.05f);
}

TEST_F(Behaviours, ObjectRotationTurnsOnceAboutItsDownAxisInSixMinutes) {
    auto r = Make<ObjectRotation>();
    // One turn in 360 seconds is 1 degree a second, so 90 seconds give a quarter turn and 270 more
    // complete it. Half-second frames keep the number of updates small.
    Seconds(90, 0.5f);
    ExpectVec(r->transform()->forward(), {-1, 0, 0}, 1e-2f);  // a quarter turn about down: forward to the left
    Seconds(270, 0.5f);
    ExpectVec(r->transform()->forward(), {0, 0, 1}, 1e-2f);
}

TEST_F(Behaviours, RotateRewritesTheAnglesEveryFrame) {
    auto r = Make<Rotate>();
    r->transform()->SetEulerAngles({10, 0, 0});
    Frames(1, 0.1f);  // Start records (10, 0, 0); the first update adds 10 degrees of Y
    // The 45 degrees about Z are gone after the next frame, because the behaviour writes the
    // angles from its own tally: X stays 10 and Y is 10 + 10 = 20.
    r->transform()->Rotate(Vec3(0, 0, 45), Space::World);  // something else turns it
    Frames(1, 0.1f);
    ExpectVec(r->transform()->eulerAngles(), {10, 20, 0}, 1e-2f);
}

TEST_F(Behaviours, BillboardOnYStaysUprightWithTheCameraAbove) {
    auto b = Make<BillboardToCamera>();
    auto cam = GameObject::Create("Cam");
    // The camera is up and ahead. Turning on Y alone ignores its height and gives (0, 0, 1);
    // tracking completely gives a forward y of 10 / sqrt(125), about 0.89, which passes the 0.8
    // below.
    cam->transform()->SetPosition({0, 10, 5});
    b->cameraTransform = Ref<Transform>(cam->transform());
    b->axisRotation = BillboardToCamera::AxisRotatoin::Y;
    Frames(1);
    ExpectVec(b->transform()->up(), {0, 1, 0});
    ExpectVec(b->transform()->forward(), {0, 0, 1});
    b->trackCompletely = true;
    Frames(1);
    EXPECT_GT(b->transform()->forward().y, 0.8f) << "tracking completely tilts it up to the camera";
}

TEST_F(Behaviours, ScrollUVKeepsAddingWithoutWrapping) {
    auto go = CreatePrimitive(PrimitiveType::Quad, "Water");
    auto s = go->AddComponent<ScrollUV>();
    s->direction = {1, 0.5f};
    s->speed = 1;
    // Three seconds at speed 1 along (1, 0.5) give (3, 1.5). Both are past 1, so an offset wrapped
    // into 0 to 1 would fail.
    Seconds(3);
    const Vec2 off = go->GetComponent<Renderer>()->material()->mainTextureOffset();
    EXPECT_NEAR(off.x, 3, 0.03f);
    EXPECT_NEAR(off.y, 1.5f, 0.02f);
    EXPECT_EQ(Material::Default()->mainTextureOffset(), Vec2(0)) << "the shared material is left alone";
}

TEST_F(Behaviours, AlignObjectFollowsOnlyWhenMovingOrAsked) {
    auto a = Make<AlignObject>();
    auto target = GameObject::Create("Target");
    target->transform()->SetPosition({1, 2, 3});
    a->target = Ref<Transform>(target->transform());
    a->axis = AlignObject::Axis::XZ;
    Seconds(6);
    EXPECT_EQ(a->transform()->position(), Vec3(0)) << "move off: never follows";
    EXPECT_TRUE(Log::Contains("Model Position is: (0.00, 0.00, 0.00)"));
    // A direct call aligns once on the axis it is given, even with move off. It does not replace
    // the axis field: the later following still uses XZ and brings x and z to the target.
    a->AlignAxis(AlignObject::Axis::Y);
    EXPECT_EQ(a->transform()->position(), Vec3(0, 2, 0));
    a->move = true;
    Frames(2);
    EXPECT_EQ(a->transform()->position(), Vec3(1, 2, 3));
}

TEST_F(Behaviours, LookAtCameraFacesTheCameraWayFromTheSecondFrame) {
    auto camObj = GameObject::Create("Main Camera");
    camObj->tag = "MainCamera";
    camObj->AddComponent<Camera>();
    // Camera and model both stand at the origin, so there is no direction from one to the other.
    // The expected (1, 0, 0) is the camera's own forward after its 90 degree turn.
    camObj->transform()->SetEulerAngles({0, 90, 0});
    auto l = Make<LookAtCamera>();
    EXPECT_FALSE(l->cam);
    Frames(2);
    ASSERT_TRUE(l->cam);
    ExpectVec(l->transform()->forward(), {1, 0, 0});
}

}  // namespace
