// The Mars scene: the rover's driving model over a ground collider, the path mover, and the end of the
// drive (start over, or back to the AR scene).
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/tweens/tween_path.h"
#include "platform/ui/rect_transform.h"
#include "support/app_fixture.h"
#include "vr/screen_fade.h"
#include "vr/xr_helper.h"
#include "worlds/mars_path_waypoint.h"
#include "worlds/mars_rover_control.h"
#include "worlds/mars_rover_vehicle.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

constexpr float kDt = 0.02f;

// Degrees of a rotation about an axis (signed by the axis).
float TurnAbout(const Quat& q, const Vec3& axis) {
    const Vec3 probe = std::abs(axis.y) > 0.9f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    return math::SignedAngle(probe, math::Rotate(q, probe), axis);
}

class Rover : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ground = GameObject::Create("Ground")->AddComponent<BoxCollider>();
        ground->size = {200, 1, 200};
        ground->center = {0, -0.5f, 0};  // top face at y = 0
        target = GameObject::Create("Target");
    }

    // A rover with one front and one rear wheel; a target position lerp of 1 per frame at the test's dt.
    Ref<MarsRoverVehicle> Make(const Vec3& start) {
        target->transform()->SetPosition(start);
        auto go = GameObject::Create("Rover");
        go->SetActive(false);
        for (const char* name : {"Front", "Rear"}) {
            auto pivot = GameObject::Create(std::string(name) + "Pivot", go->transform());
            GameObject::Create(std::string(name) + "Wheel", pivot->transform());
        }
        auto rover = go->AddComponent<MarsRoverVehicle>();
        rover->target = Ref<Transform>(target->transform());
        rover->originOffset = {0, 2, 0};
        rover->groundOffset = 0.5f;
        rover->distance = 5;
        rover->positionLerpSpeed = 1 / kDt;
        rover->frontWheels = {{Ref<Transform>(go->transform()->GetChild(0)), Ref<Transform>(go->transform()->GetChild(0)->GetChild(0))}};
        rover->rearWheels = {{Ref<Transform>(go->transform()->GetChild(1)), Ref<Transform>(go->transform()->GetChild(1)->GetChild(0))}};
        go->SetActive(true);
        return rover;
    }
    static Transform& FrontMesh(const Ref<MarsRoverVehicle>& r) { return *r->frontWheels[0].wheelMesh; }
    static Transform& RearMesh(const Ref<MarsRoverVehicle>& r) { return *r->rearWheels[0].wheelMesh; }
    // The spin of a wheel mesh so far, degrees about its left axis.
    static float Spin(Transform& mesh) { return TurnAbout(mesh.localRotation(), -math::Right()); }
    static float Steering(const Ref<MarsRoverVehicle>& r) { return TurnAbout(r->wheelRotation, r->transform()->up()); }

    Ref<BoxCollider> ground;
    Ref<GameObject> target;
};

TEST_F(Rover, StartsAtItsTargetOnTheGroundWithoutSteeringOnTheFirstFrame) {
    auto r = Make({3, 0, 4});
    EXPECT_EQ(r->transform()->position(), Vec3(3, 0, 4));  // placed on creation
    target->transform()->SetPosition({3, 0, 5});
    Frames(1, kDt);
    EXPECT_NEAR(r->transform()->position().y, 0.5f, 1e-5f);  // ground + groundOffset
    EXPECT_FLOAT_EQ(Steering(r), 0);                          // prevForward was zero
    // The start lies 5 units from the origin: the first frame spins at the 5-degree cap.
    EXPECT_FLOAT_EQ(r->wheelRotationSpeed, 5);
    EXPECT_NEAR(Spin(FrontMesh(r)), 5, 1e-3f);
    EXPECT_NEAR(Spin(RearMesh(r)), 5, 1e-3f);
}

TEST_F(Rover, WheelsSpinByTheDistanceOfThePreviousFrameUpToTheCap) {
    auto r = Make({0, 0, 0});
    Frames(3, kDt);  // settled onto the ground (0.5 up) and still
    EXPECT_FLOAT_EQ(r->wheelRotationSpeed, 0);
    struct Case { float step, spin; };
    for (Case c : {Case{0.3f, 3}, Case{0.5f, 5}, Case{0.8f, 5}, Case{0.1f, 1}}) {
        target->transform()->SetPosition(target->transform()->position() + Vec3(0, 0, c.step));
        Frames(1, kDt);  // the rover covers the step
        const float before = Spin(RearMesh(r));
        Frames(1, kDt);  // and spins by it now
        EXPECT_NEAR(r->wheelRotationSpeed, c.spin, 1e-4f) << c.step;
        EXPECT_NEAR(math::DeltaAngle(before, Spin(RearMesh(r))), c.spin, 1e-3f) << c.step;
    }
}

TEST_F(Rover, SteeringFollowsTheTurnOfAFrameTimesFifteenUpToThirtyFiveDegrees) {
    auto r = Make({0, 0, 0});
    ground->SetEnabled(false);  // no ground: the rover keeps the heading the test gives it
    r->wheelSlerpSpeed = 1 / kDt;  // pivots reach the steering at once
    Frames(1, kDt);
    struct Case { float turn, steering; };
    for (Case c : {Case{1, 15}, Case{-1, -15}, Case{2, 30}, Case{7.0f / 3.0f + 0.01f, 35}, Case{10, 35},
                   Case{-4, -35}, Case{0, 0}}) {
        r->transform()->Rotate(Vec3(0, 1, 0), c.turn, Space::World);
        Frames(1, kDt);
        EXPECT_NEAR(Steering(r), c.steering, 1e-2f) << c.turn;
        EXPECT_NEAR(TurnAbout(r->frontWheels[0].wheelPivot->localRotation(), Vec3(0, 1, 0)), c.steering, 1e-2f);
    }
}

TEST_F(Rover, WithoutGroundUnderItTheRoverNeitherTurnsNorMovesButItsWheelsKeepSpinning) {
    auto r = Make({0, 0, 0});
    Frames(1, kDt);
    target->transform()->SetPosition({0, 0, 0.3f});
    Frames(1, kDt);
    const Vec3 position = r->transform()->position();
    const Quat rotation = r->transform()->rotation();
    ground->SetEnabled(false);
    target->transform()->SetPosition({5, 0, 5});
    for (int i = 0; i < 3; ++i) {
        const float before = Spin(FrontMesh(r));
        Frames(1, kDt);
        EXPECT_EQ(r->transform()->position(), position);
        EXPECT_EQ(r->transform()->rotation(), rotation);
        EXPECT_NEAR(r->wheelRotationSpeed, 3, 1e-4f);  // the last movement's 0.3 units
        EXPECT_NEAR(math::DeltaAngle(before, Spin(FrontMesh(r))), 3, 1e-3f);
    }
    // A probe shorter than the drop to the ground misses as well.
    ground->SetEnabled(true);
    r->distance = 1;
    Frames(1, kDt);
    EXPECT_EQ(r->transform()->position(), position);
}

TEST_F(Rover, ATargetStraightAboveKeepsTheLastLookRotation) {
    auto r = Make({0, 0, 0});
    r->directionalRotSlerpSpeed = 1 / kDt;
    target->transform()->SetPosition({1, 0, 0});
    Frames(10, kDt);
    const Quat look = r->lookRotation;
    EXPECT_GT(TurnAbout(look, Vec3(0, 1, 0)), 10);  // turning towards +x
    const Vec3 at = r->transform()->position();
    target->transform()->SetPosition(at + Vec3(0, 3, 0));
    Frames(1, kDt);
    EXPECT_EQ(r->heading, Vec3(0, 0, 0));
    EXPECT_EQ(r->lookRotation, look);
    const Quat q = r->transform()->rotation();
    EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z));
}

// ---- the path mover ----

TEST_F(Rover, ThePathMoverStartsAtTheFirstPointAndTakesSpeedSecondsAfterItsDelay) {
    auto pathObject = GameObject::Create("Path");
    pathObject->transform()->SetPosition({0, 0, 1});
    auto path = pathObject->AddComponent<TweenPath>();
    path->points = {{0, 0, 0}, {2, 0, 0}, {4, 0, 2}};
    auto mover = target->AddComponent<MarsPathWaypoint>();
    mover->path = path;
    mover->speed = 2;
    mover->delay = 0.5f;
    int started = 0, completed = 0;
    mover->OnStart.AddListener([&] { ++started; });
    mover->OnComplete.AddListener([&] { ++completed; });
    Frames(1, kDt);
    EXPECT_EQ(target->transform()->position(), Vec3(0, 0, 1));  // the first point, in world space
    Seconds(0.44f, kDt);
    EXPECT_EQ(started, 0);
    Seconds(0.1f, kDt);
    EXPECT_EQ(started, 1);
    Seconds(1.9f, kDt);
    EXPECT_EQ(completed, 0);
    Seconds(0.1f, kDt);
    EXPECT_EQ(completed, 1);
    const Vec3 end = target->transform()->position();
    EXPECT_NEAR(end.x, 4, 1e-4f);
    EXPECT_NEAR(end.z, 3, 1e-4f);
}

// ---- the end of the drive, in the Mars scene ----

class MarsScene : public AppTest {
protected:
    Ref<MarsRoverControl> Load(float timeAfterVO) {
        EXPECT_TRUE(Engine::Get().LoadSceneNow("MarsRover"));
        auto control = Comp<MarsRoverControl>("manager");
        control->timeAfterVO = timeAfterVO;
        Seconds(1.5f);  // the opening fade is over
        return control;
    }
    static bool Fading() { return ScreenFade::Instance->fade->gameObject()->activeSelf(); }
};

TEST_F(MarsScene, ANegativeTimeAfterFadesOutAtOnceAndReturnsToTheArScene) {
    auto control = Load(-1);
    control->OnComplete();
    EXPECT_TRUE(Fading());
    Seconds(0.56f);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "ARTest");
    EXPECT_TRUE(Log::Contains("Back from VR: \"ARTest\""));
}

TEST_F(MarsScene, ATimeAfterOfZeroFadesOutOnTheNextFrameAndStartsTheDriveOver) {
    auto control = Load(0);
    control->OnComplete();
    EXPECT_FALSE(Fading());
    Frames(1);
    EXPECT_TRUE(Fading());
    Seconds(0.56f);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "MarsRover");
    EXPECT_NE(Comp<MarsRoverControl>("manager").get(), control.get());  // loaded afresh
}

TEST_F(MarsScene, GoingBackDuringTheWaitDoesNotStartTheSceneOver) {
    XRHelper::SetViewingMode(ViewingMode::Mixed);  // the way back counts down for 7 s
    auto control = Load(1);
    control->OnComplete();
    Seconds(0.2f);
    control->GoBack();
    Seconds(3);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "MarsRover");
    EXPECT_EQ(Comp<MarsRoverControl>("manager").get(), control.get());  // not started over
    Seconds(6);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "ARTest");
}

}  // namespace
