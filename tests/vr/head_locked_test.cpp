// The head-locked VR pieces: back button, following panels, gyroscope camera, eye rig, black mask.
#include <gtest/gtest.h>

#include "interaction/reticle_interaction.h"
#include "platform/core/math.h"
#include "platform/device/input.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "vr/black_mask_behaviour.h"
#include "vr/camera_fixes.h"
#include "vr/follow.h"
#include "vr/gyro_controller.h"
#include "vr/joogle_cardboard_rig.h"
#include "vr/vr_back_button.h"
#include "vr_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Checks how objects tied to the viewer's head behave: a test sets a camera pose or phone
// attitude, runs frames and reads back the transforms. The fixture's helper builds a back button
// together with the head it faces, and keeps that head so the test can turn it. Objects whose
// fields must be set before they wake are built inactive, filled in and then activated. Many
// expected values rest on a frame step of 0.02 s: a smoothing value times that step is the share
// of the way covered in one frame, and a share of 1 or more means a snap.
class HeadLocked : public VrTest {
protected:
    // A back button object with its pointable child, tuned before it wakes, and a camera it faces.
    Ref<VrBackButton> MakeBackButton(float smoothing, float centerOffset = 20, float dist = 2) {
        // The object stays inactive until its fields and child are in place, so the component
        // wakes with the values the test chose. The child carries the ReticleInteraction that the
        // tests later expect to find in reticleInteraction.
        auto go = GameObject::Create("VrBackButton");
        go->SetActive(false);
        auto child = GameObject::Create("Button", go->transform());
        child->AddComponent<ReticleInteraction>();
        child->SetActive(false);
        auto b = go->AddComponent<VrBackButton>();
        b->smoothing = smoothing;
        b->centerOffset = centerOffset;
        b->distFromCam = dist;
        // Each call replaces the fixture's head, so after a second call the tests turn the new one
        // and no longer reach the first.
        camera = GameObject::Create("Head");
        b->cameraTransform = Ref<Transform>(camera->transform());
        go->SetActive(true);
        return b;
    }
    // Drops the vertical part of the rotated forward vector and measures what is left against
    // forward, so pitch does not disturb the result: Euler(0, 90, 0) gives 90. A view straight up
    // or down leaves nothing to measure, so this needs a direction with some horizontal part.
    static float Heading(const Quat& q) {
        Vec3 f = math::Rotate(q, math::Forward());
        return math::SignedAngle(math::Forward(), Vec3(f.x, 0, f.z), math::Up());
    }
    Ref<GameObject> camera;
};

TEST_F(HeadLocked, BackButtonArmsOnceAndDisarmsOnHide) {
    auto b = MakeBackButton(1);
    EXPECT_EQ(VrBackButton::instance.get(), b.get());
    ASSERT_TRUE(b->backButton);
    EXPECT_EQ(b->backButton->gameObject()->name, "Button");
    ASSERT_TRUE(b->reticleInteraction);
    // Separate counters show which of the two actions a click ran.
    int first = 0, second = 0;
    b->ShowVRBackButton([&] { ++first; });
    EXPECT_TRUE(b->isShowing);
    EXPECT_TRUE(b->backButton->gameObject()->activeSelf());
    b->ShowVRBackButton([&] { ++second; });
    EXPECT_EQ(Log::Count(LogLevel::Info, "VrBackButton is already showing."), 1);
    b->reticleInteraction->Clicked();
    EXPECT_EQ(first, 1);  // the earlier action stays armed
    EXPECT_EQ(second, 0);
    b->HideVRBackButton();
    EXPECT_FALSE(b->isShowing);
    EXPECT_FALSE(b->backButton->gameObject()->activeSelf());
    // Hiding must drop the action as well as switch the child off, so this click leaves the
    // counter at 1.
    b->reticleInteraction->Clicked();
    EXPECT_EQ(first, 1);
    b->ShowVRBackButton([&] { ++second; });  // shown again with a new action
    b->reticleInteraction->Clicked();
    EXPECT_EQ(second, 1);

    auto other = GameObject::Create("Second");
    other->AddComponent<VrBackButton>();
    // No frame runs in between: the reference already reads as empty right after the component is
    // added.
    EXPECT_FALSE(other);  // a second button destroys its own object
    EXPECT_EQ(VrBackButton::instance.get(), b.get());
    Destroy(b->gameObject());
    // Once the owner is gone the static instance reads as empty, which leaves the place free for a
    // later button.
    Frames(1);
    EXPECT_FALSE(VrBackButton::instance);
}

TEST_F(HeadLocked, BackButtonStaysLevelAndSnapsToTheHeading) {
    // smoothing x dt = 60 x 0.02 >= 1: the pivot takes the heading every frame.
    auto b = MakeBackButton(60, 20, 2);
    b->ShowVRBackButton([] {});
    struct Head {
        float pitch, yaw, roll;
    };
    for (Head h : {Head{0, 0, 0}, Head{70, 30, 0}, Head{-80, 135, 25}, Head{35, -100, -60}, Head{10, 250, 90}}) {
        // The expected pivot takes only the yaw from the head, and its pitch comes from
        // centerOffset. Head{-80, 135, 25} therefore expects Euler(20, 135, 0). The poses include
        // steep pitches, a full 90 degrees of roll and a yaw beyond 180.
        camera->transform()->SetRotation(math::Euler(h.pitch, h.yaw, h.roll));
        Frames(1);
        const Quat r = b->transform()->rotation();
        EXPECT_LT(math::Angle(r, math::Euler(20, h.yaw, 0)), 0.05f) << h.pitch << " " << h.yaw << " " << h.roll;
        EXPECT_NEAR(math::Rotate(r, math::Right()).y, 0, 1e-4f);  // no roll
        // The distance is applied to the child in the pivot's local space, so turning the pivot
        // alone swings the button around the viewer.
        EXPECT_EQ(b->backButton->localPosition(), Vec3(0, 0, 2));
    }
}

TEST_F(HeadLocked, BackButtonLagsBehindAndNeverTurnsWithoutSmoothing) {
    auto lagging = MakeBackButton(10);  // 10 x 0.02: a fifth of the way each frame
    lagging->ShowVRBackButton([] {});
    camera->transform()->SetRotation(math::Euler(0, 90, 0));
    Frames(1);
    // A fifth of 90 degrees is 18; the bounds are wide because the pivot also tilts towards its
    // centre offset during the same step.
    float h = Heading(lagging->transform()->rotation());
    EXPECT_GT(h, 5);
    EXPECT_LT(h, 30);
    // With four fifths of the gap left after each frame, 60 more frames shrink it to far below the
    // half degree allowed.
    Frames(60);
    EXPECT_NEAR(Heading(lagging->transform()->rotation()), 90, 0.5f);
    // The first button has to be gone before the next is made, or the new one would count as a
    // second button and destroy its own object.
    Destroy(lagging->gameObject());
    Frames(1);

    auto still = MakeBackButton(0);
    still->ShowVRBackButton([] {});
    camera->transform()->SetRotation(math::Euler(0, 90, 0));
    // A smoothing of 0 gives a share of 0 x 0.02 = 0, so no number of frames moves the pivot.
    Frames(30);
    EXPECT_NEAR(Heading(still->transform()->rotation()), 0, 1e-3f);
}

TEST_F(HeadLocked, BackButtonFollowsTheCameraPositionOnlyWhenAsked) {
    auto b = MakeBackButton(1);
    camera->transform()->SetPosition({1, 2, 3});
    Frames(1);
    EXPECT_EQ(b->transform()->position(), Vec3(0, 0, 0));
    // The position is taken over whole in one frame, although a smoothing of 1 would cover only
    // 0.02 of the way: smoothing applies to the turn alone.
    b->followPosition = true;
    Frames(1);
    EXPECT_EQ(b->transform()->position(), Vec3(1, 2, 3));
}

TEST_F(HeadLocked, EyeViewportsTakeTheHeadsetsPhysicalSize) {
    struct Case {
        int width, height;
        Rect left, right;
    };
    // 400 dpi: 2100 px is the default 5.25-inch headset, 1000 px its 2.5-inch height.
    for (Case c : {Case{2100, 1000, {0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}},
                   Case{4200, 2000, {0.25f, 0, 0.25f, 0.5f}, {0.5f, 0, 0.25f, 0.5f}}}) {
        // The second screen is 10.5 by 5 inches, twice the headset each way. Each eye then gets a
        // quarter of the width and half of the height, the pair centred on x = 0.5 and resting on
        // the bottom edge. Size and dpi are set first because the rects are read straight after
        // the rig wakes, without a frame.
        Screen::SetSize(c.width, c.height);
        Screen::SetDpi(400);
        auto go = GameObject::Create("rig");
        go->SetActive(false);
        auto rig = go->AddComponent<JoogleCardboardRig>();
        rig->leftEyeCamera = GameObject::Create("left")->AddComponent<Camera>();
        rig->rightEyeCamera = GameObject::Create("right")->AddComponent<Camera>();
        go->SetActive(true);
        for (auto [got, want] : {std::pair{rig->leftEyeCamera->rect, c.left}, std::pair{rig->rightEyeCamera->rect, c.right}}) {
            EXPECT_FLOAT_EQ(got.x, want.x) << c.width;
            EXPECT_FLOAT_EQ(got.y, want.y);
            EXPECT_FLOAT_EQ(got.width, want.width);
            EXPECT_FLOAT_EQ(got.height, want.height);
        }
    }
    // With a dpi of 0 pixels cannot be turned into inches, so the camera keeps the full-screen
    // rect and one error is logged.
    Screen::SetDpi(0);
    auto go = GameObject::Create("rig");
    go->SetActive(false);
    auto rig = go->AddComponent<JoogleCardboardRig>();
    rig->leftEyeCamera = GameObject::Create("left")->AddComponent<Camera>();
    go->SetActive(true);
    EXPECT_EQ(rig->leftEyeCamera->rect, (Rect{0, 0, 1, 1}));
    EXPECT_EQ(Log::Count(LogLevel::Error, "JoogleCardboardRig", true), 1);
}

TEST_F(HeadLocked, BlackMaskCoversTheNearPlaneAndDrawsOnlyWhilePartlyClear) {
    auto camObject = GameObject::Create("Main Camera");
    // The mask gets no camera from the test and has to find this one itself, so the tag must be
    // set before the first frame.
    camObject->tag = "MainCamera";
    auto cam = camObject->AddComponent<Camera>();
    cam->fieldOfView = 60;
    cam->nearClipPlane = 0.3f;
    auto maskObject = GameObject::Create("Mask", camObject->transform());
    auto renderer = maskObject->AddComponent<MeshRenderer>();
    auto mask = maskObject->AddComponent<BlackMaskBehaviour>();
    Frames(1);
    EXPECT_EQ(mask->cam.get(), cam.get());
    // 0.315 is the near distance of 0.3 plus a twentieth, which puts the mask just behind the near
    // plane, where it is not clipped.
    EXPECT_NEAR(maskObject->transform()->localPosition().z, 0.315f, 1e-5f);
    // Half of the 60 degree field of view. The height scale comes to 0.3 x 16 x 0.577, about 2.77,
    // while the view at the mask's distance is only about 0.36 high.
    const float ty = std::tan(30 * math::kDeg2Rad);
    EXPECT_NEAR(maskObject->transform()->localScale().y, 0.3f * 16 * ty, 1e-4f);
    EXPECT_NEAR(maskObject->transform()->localScale().x, 0.3f * 16 * ty * cam->aspect(), 1e-4f);

    struct Case {
        float set, stored;
        bool drawn;
    };
    for (Case c : {Case{1.5f, 1, false}, Case{0.5f, 0.5f, true}, Case{0, 0, false}, Case{-2, 0, false}, Case{0.97f, 0.97f, true}}) {
        // The factor is clamped to 0..1 as soon as it is set: 1.5 is stored as 1 and -2 as 0. The
        // renderer follows on the next frame and is off at both ends, yet the material still
        // receives the value while nothing is drawn.
        mask->SetFadeFactor(c.set);
        EXPECT_EQ(mask->mFadeFactor, c.stored) << c.set;
        Frames(1);
        EXPECT_EQ(renderer->enabled(), c.drawn) << c.set;
        EXPECT_FLOAT_EQ(renderer->material()->GetFloat("_Alpha"), c.stored);
    }

    auto lone = GameObject::Create("LoneMask")->AddComponent<BlackMaskBehaviour>();
    // The camera was still active when the lone mask was added. Switching it off before the next
    // frame is enough to make the search fail, so that search happens after AddComponent.
    camObject->SetActive(false);
    // Clearing the log makes the count cover just the three frames below.
    Log::Clear();
    Frames(3);  // no main camera when it started: the error every frame
    EXPECT_EQ(Log::Count(LogLevel::Error,
                         "Vuforia Left eye (Primary) camera not set; please verify your camera rig setup."),
              3);
}

TEST_F(HeadLocked, FollowHeadEasesOrSnapsAndStopsWhenToldTo) {
    auto head = GameObject::Create("Head");
    auto panelObject = GameObject::Create("Panel");
    panelObject->SetActive(false);
    auto follow = panelObject->AddComponent<FollowHead>();
    follow->followTransform = Ref<Transform>(head->transform());
    follow->smoothPosition = 100;  // x 0.02 >= 1: snaps
    follow->smoothRotation = 10;   // a fifth of the way each frame
    panelObject->SetActive(true);
    EXPECT_TRUE(follow->coroutine.IsRunning());
    head->transform()->SetPositionAndRotation({0, 1, 2}, math::Euler(0, 90, 0));
    Frames(1);
    // The share is 100 x 0.02 = 2, yet the panel lands exactly on the head and does not overshoot
    // to (0, 2, 4), so the share is capped at 1.
    EXPECT_EQ(panelObject->transform()->position(), Vec3(0, 1, 2));
    const float turned = math::Angle(math::Identity(), panelObject->transform()->rotation());
    EXPECT_GT(turned, 5);
    EXPECT_LT(turned, 30);

    // Clearing the flag lets the coroutine run out. Setting it again does not bring it back, so
    // the panel ignores the head's move to (5, 5, 5).
    follow->smoothFollow = false;
    Frames(1);
    EXPECT_FALSE(follow->coroutine.IsRunning());
    head->transform()->SetPosition({5, 5, 5});
    follow->smoothFollow = true;
    Frames(3);
    EXPECT_EQ(panelObject->transform()->position(), Vec3(0, 1, 2));  // ended: only the next enable restarts it
    follow->SetEnabled(false);
    follow->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(panelObject->transform()->position(), Vec3(5, 5, 5));
}

TEST_F(HeadLocked, FollowBodyTurnsWithHeadingAndRollButNeverPitches) {
    auto camObject = GameObject::Create("Main Camera");
    camObject->tag = "MainCamera";
    camObject->AddComponent<Camera>();
    camObject->transform()->SetEulerAngles({40, 70, 10});
    auto body = GameObject::Create("Body")->AddComponent<FollowBody>();
    // The offsets are added to the camera's angles: a yaw of 70 + 15 gives 85 and a roll of 10 - 5
    // gives 5, while the camera's pitch of 40 is dropped.
    body->OffsetY = 15;
    body->OffsetZ = -5;
    Frames(1);
    const Vec3 e = body->transform()->eulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.y, 85, 1e-3f);
    EXPECT_NEAR(e.z, 5, 1e-3f);
}

TEST_F(HeadLocked, GyroViewStartsFacingForwardWhateverWayThePhonePointed) {
    GyroController::correctiveRotation = 30;
    auto sphere = GameObject::Create("Sphere");
    // An attitude that the conversion turns into a heading of 90 degrees.
    const Quat want = math::Euler(10, 90, 0);
    // Undoes the conversion in advance. The controller is expected to multiply by Euler(90, 0, 0)
    // on the left and Euler(0, 0, 180) on the right, so the inverses on both sides leave exactly
    // the wanted rotation.
    Input::SetGyroAttitude(math::Inverse(math::Euler(90, 0, 0)) * want * math::Inverse(math::Euler(0, 0, 180)));
    auto go = GameObject::Create("GyroCamera");
    go->SetActive(false);
    auto gyro = go->AddComponent<GyroController>();
    gyro->sphere = Ref<Transform>(sphere->transform());
    go->SetActive(true);
    EXPECT_TRUE(Input::gyro().enabled());
    EXPECT_LT(math::Angle(sphere->transform()->rotation(), math::Euler(0, 30, 0)), 0.01f);
    Frames(1);  // first frame: no offset yet
    EXPECT_EQ(gyro->angleOffset, 0);
    EXPECT_LT(math::Angle(go->transform()->localRotation(), want), 0.05f);
    // The second frame picks up the heading of 90 as the offset, and the view is checked one frame
    // later. Only the heading is taken out; the pitch of 10 stays.
    Frames(1);
    EXPECT_NEAR(gyro->angleOffset, 90, 0.05f);
    Frames(1);
    EXPECT_LT(math::Angle(go->transform()->localRotation(), math::Euler(10, 0, 0)), 0.05f);
    // Turning the phone turns the view from there.
    Input::SetGyroAttitude(math::Inverse(math::Euler(90, 0, 0)) * math::Euler(0, 135, 0) *
                           math::Inverse(math::Euler(0, 0, 180)));
    // The new heading of 135 less the stored offset of 90 gives 45, so the offset is not measured
    // again after the start.
    Frames(1);
    EXPECT_NEAR(Heading(go->transform()->localRotation()), 45, 0.05f);
}

TEST_F(HeadLocked, AGyroNobodyTurnedHoldsThePhoneUprightFacingAhead) {
    // Nothing has reported an attitude: the head looks straight ahead, level, not at the floor.
    auto go = GameObject::Create("GyroCamera");
    // No sphere is assigned here, so the controller has to run without one. An identity attitude
    // put through the conversion of the test above would look straight up or down, which the
    // checks below rule out.
    go->AddComponent<GyroController>();
    Frames(3);
    const Vec3 forward = go->transform()->forward();
    EXPECT_NEAR(forward.x, 0, 1e-4f);
    EXPECT_NEAR(forward.y, 0, 1e-4f);
    EXPECT_NEAR(forward.z, 1, 1e-4f);
    // The forward vector alone would not notice a view hanging upside down.
    EXPECT_NEAR(go->transform()->up().y, 1, 1e-4f);
}

TEST_F(HeadLocked, CameraFixes) {
    auto first = GameObject::Create("Head1");
    first->tag = "HeadUser";
    first->AddComponent<CameraIsGood>();
    // The tag changes while the component is being added. With one floating head already present,
    // the second keeps its tag, and an object that never was a HeadUser is left alone.
    EXPECT_EQ(first->tag, "FloatingHead");
    auto second = GameObject::Create("Head2");
    second->tag = "HeadUser";
    second->AddComponent<CameraIsGood>();
    EXPECT_EQ(second->tag, "HeadUser");
    auto other = GameObject::Create("Other");
    other->AddComponent<CameraIsGood>();
    EXPECT_EQ(other->tag, "Untagged");

    auto parent = GameObject::Create("Rig");
    auto cam = GameObject::Create("Cam", parent->transform());
    cam->AddComponent<OrientCamera>();
    parent->transform()->SetPosition({1, 0, 0});
    cam->transform()->SetLocalPosition({0, 0.2f, 0.5f});
    // One frame clears the camera's local offset, so it sits exactly on its parent, and the
    // parent's own move to (1, 0, 0) is kept.
    Frames(1);
    EXPECT_EQ(cam->transform()->localPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(cam->transform()->position(), Vec3(1, 0, 0));
}

}  // namespace
