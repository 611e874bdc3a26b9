// The flight scenes: the parachute jump with and without a coloring capture, the shaking and flying rocket,
// and the colored rocket's launch, take-off, rise and reset.
#include <gtest/gtest.h>

#include "capture/region_capture.h"
#include "interaction/reticle_interaction.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/particles/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/timeline/timeline_player.h"
#include "platform/tweens/tween.h"
#include "support/app_fixture.h"
#include "vr/vr_back_button.h"
#include "worlds/parachute_manager.h"
#include "worlds/rocket_launch.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// ---- the parachute scene ----

class ParachuteScene : public AppTest {
protected:
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and can't be
    // used in a function that returns one. A test that wants a capture has to set
    // RegionCapture::savedTexture before calling this.
    Ref<ParachuteManager> Load() {
        EXPECT_TRUE(Engine::Get().LoadSceneNow("Parachute"));
        return Comp<ParachuteManager>("manager");
    }
    static Ref<Texture> CanopyTexture(const std::string& id) {
        return Comp<MeshRenderer>(id)->material()->GetTexture("_MainTex");
    }
};

TEST_F(ParachuteScene, TheCanopiesWearTheCaptureWhichIsDestroyedWhenTheJumpEnds) {
    auto capture = Texture2D::New(4, 4);
    RegionCapture::savedTexture = capture;
    auto m = Load();
    Frames(1);
    // Compares addresses: the canopies must show the very texture that was captured, not a copy,
    // since the end of the jump destroys that one object.
    EXPECT_EQ(CanopyTexture("canopy1").get(), capture.get());
    EXPECT_EQ(CanopyTexture("canopy2").get(), capture.get());
    Seconds(0.4f);
    EXPECT_FALSE(VrBackButton::instance->isShowing);  // not before the opening fade has lifted
    Seconds(0.2f);
    EXPECT_TRUE(VrBackButton::instance->isShowing);
    EXPECT_TRUE(m->director->isPlaying());
    Seconds(4);  // the timeline's "Jump": the interior makes way for the open sky behind a fade
    Seconds(0.6f);
    EXPECT_FALSE(Obj("planeInterior").activeSelf());
    EXPECT_TRUE(Obj("openSky").activeSelf());
    Seconds(9.6f);  // the 14 s timeline is over: the fade out runs
    // 14.8 s in, the canopies may still be seen through the fade, so the capture has to outlive
    // it.
    EXPECT_TRUE(capture);
    Seconds(0.6f);
    // The test still holds its own Ref here, yet it reads false: a Ref to a destroyed object tests
    // as empty, whoever else keeps one.
    EXPECT_FALSE(capture);  // destroyed
    EXPECT_FALSE(RegionCapture::savedTexture);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "ARTest");
}

TEST_F(ParachuteScene, WithoutACaptureTheCanopiesGetNoTextureAndNothingIsDestroyed) {
    // Stays alive to the end of the test, which shows that the clean-up touches only the saved
    // capture and not whatever texture happens to exist.
    auto other = Texture2D::New(2, 2);  // a texture that is not the capture
    auto m = Load();
    Frames(1);
    EXPECT_FALSE(CanopyTexture("canopy1"));
    EXPECT_FALSE(CanopyTexture("canopy2"));
    // Covers the opening fade, the 14 s timeline and the closing fade, about 15 s in all.
    Seconds(16);
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "ARTest");
    EXPECT_TRUE(other);
    EXPECT_EQ(Log::Count(LogLevel::Error, "", true), 0);
}

TEST_F(ParachuteScene, TheBackButtonStopsTheTimelineAndLeavesThroughTheNormalEnd) {
    auto capture = Texture2D::New(4, 4);
    RegionCapture::savedTexture = capture;
    auto m = Load();
    Seconds(2);
    ASSERT_TRUE(m->director->isPlaying());
    // Goes through the button's own interaction, so the wiring from the button to the manager is
    // tested too. The director has stopped by the time the call returns; the rest of the way out
    // needs frames.
    VrBackButton::instance->reticleInteraction->Clicked();
    EXPECT_FALSE(m->director->isPlaying());
    Frames(2);  // the jump's wait ends: the button goes off and the fade starts
    EXPECT_FALSE(Obj("backButton").activeSelf());
    Seconds(0.6f);
    EXPECT_FALSE(capture);  // the end path ran: the capture is gone
    EXPECT_EQ(Engine::Get().ActiveSceneName(), "ARTest");
    EXPECT_EQ(Log::Count(LogLevel::Info, "Back from VR: \"ARTest\""), 1);
    // The timeline was cut off at 2 s, so an early exit must not report a landing.
    EXPECT_EQ(Log::Count(LogLevel::Info, "Parachute: landed"), 0);
}

// ---- the shaking rocket ----

class Rocket : public AppTest {
protected:
    // The place off the origin and the 30 degree yaw are there to be kept: a shake that wipes the
    // yaw, or a reset to zero instead of to the starting point, fails the tests below.
    Ref<RocketLaunch> Make() {
        auto go = GameObject::Create("Rocket");
        go->transform()->SetLocalPosition({1, 0, 2});
        go->transform()->SetLocalRotation(math::Euler(0, 30, 0));
        auto r = go->AddComponent<RocketLaunch>();
        r->Rocket = Ref<Transform>(go->transform());
        Frames(1);
        return r;
    }
    // Brings the roll into the range from -180 to 180, so a z of 356 degrees reads as -4 and left
    // and right can be told apart by sign.
    static float Roll(const Ref<RocketLaunch>& r) { return math::DeltaAngle(0, math::ToEuler(r->Rocket->localRotation()).z); }
};

TEST_F(Rocket, ShakeRocksToAlternateSidesWithinTheMultiplier) {
    auto r = Make();
    // Shake without an argument takes its limit from this field; the other tests pass the limit in
    // the call.
    r->shakeMultiplier = 4;
    r->Shake();
    int left = 0, right = 0;
    for (int i = 0; i < 20; ++i) {
        Seconds(0.1f);
        const float roll = Roll(r);
        EXPECT_LE(std::abs(roll), 4.001f);
        (roll < 0 ? left : right)++;
        EXPECT_NEAR(math::ToEuler(r->Rocket->localRotation()).y, 30, 1e-3f);  // yaw kept
    }
    // At least four of the 20 samples on each side, which a rocket leaning only one way can't
    // reach. The exact split depends on where the samples fall in the rocking.
    EXPECT_GT(left, 3);
    EXPECT_GT(right, 3);
}

TEST_F(Rocket, ShakeOfZeroKeepsReTweeningToNoRoll) {
    auto r = Make();
    r->Shake(0);
    for (int i = 0; i < 5; ++i) {
        Seconds(0.1f);
        // Even with nothing to turn, a tween is running at each sample, so the shake goes on
        // repeating instead of ending after its first round.
        EXPECT_TRUE(Tween::IsTweening(r->Rocket->gameObject()));
        EXPECT_NEAR(Roll(r), 0, 1e-4f);
    }
}

TEST_F(Rocket, LaunchStraightensUpAndRisesAlongLocalYThenDisablingPutsItBack) {
    auto r = Make();
    r->Shake(5);
    Seconds(0.3f);
    r->Launch(2);
    // Long enough for the launch to take over from the shake and bring the roll back to zero.
    Seconds(0.12f);
    EXPECT_NEAR(Roll(r), 0, 1e-3f);
    Seconds(10);
    EXPECT_NEAR(r->Rocket->localPosition().y, 20, 1e-3f);  // speed x 10
    EXPECT_NEAR(Roll(r), 0, 1e-3f);                           // the shake did not come back
    // Disabling acts within the call, with no frame in between: the tween is gone and the rocket
    // is back at the place Make gave it.
    r->SetEnabled(false);
    EXPECT_EQ(r->transform()->localPosition(), Vec3(1, 0, 2));
    EXPECT_FALSE(Tween::IsTweening(r->Rocket->gameObject()));
}

// ---- the colored rocket ----

class FutureRocket : public AppTest {
protected:
    // The object is inactive while its fields are filled. Switching it on plays the spawn sound
    // and shows the smoke, so each test does that itself once everything is wired. The animator is
    // left out here because the launch without one is a case of its own.
    void SetUp() override {
        AppTest::SetUp();
        go = GameObject::Create("FutureRocket");
        go->SetActive(false);
        go->transform()->SetPosition({2, 0, 3});
        rocket = go->AddComponent<FutureRocketLaunch>();
        rocket->audioSource = go->AddComponent<AudioSource>();
        // All three sounds are the same clip, so the tests can tell the stages apart by volume and
        // by whether the source plays, but not by clip.
        rocket->spawnSFX = rocket->launchBuildUpSFX = rocket->LaunchSFX = AssetDatabase::Load<AudioClip>("audio/Space");
        auto smoke = [&](const char* name) {
            auto s = GameObject::Create(name, go->transform());
            s->SetActive(false);
            auto system = s->AddComponent<ParticleSystem>();
            // With this off, isPlaying on a smoke means that the rocket started it, not merely
            // that its object became active.
            system->main.playOnAwake = false;  // played by the rocket
            return system;
        };
        rocket->MainSmoke = smoke("MainSmoke");
        rocket->MainSmoke2 = smoke("MainSmoke2");
        rocket->BottomSmoke = smoke("BottomSmoke");
        rocket->BottomSmoke2 = smoke("BottomSmoke2");
        rocket->thrusterSmoke = {smoke("ThrusterSmoke")};
        auto flame = GameObject::Create("Flame", go->transform());
        flame->SetActive(false);
        rocket->thrusters = {flame};
    }
    // Call it before the rocket is switched on, as the tests do, so that the animator is there
    // from the first activation.
    void WithAnimator() {
        rocket->anim = go->AddComponent<Animator>();
        rocket->anim->controller = AssetDatabase::Load<AnimatorController>("animators/FutureRocket");
    }
    bool ThrusterSmokeOn() const { return rocket->thrusterSmoke[0]->gameObject()->activeSelf(); }
    bool FlameOn() const { return rocket->thrusters[0]->activeSelf(); }

    Ref<GameObject> go;
    Ref<FutureRocketLaunch> rocket;
};

TEST_F(FutureRocket, ShownItPlaysItsSpawnSoundAndShowsItsSmoke) {
    go->SetActive(true);
    EXPECT_TRUE(rocket->audioSource->isPlaying());
    EXPECT_TRUE(rocket->MainSmoke->gameObject()->activeSelf());
    EXPECT_TRUE(rocket->BottomSmoke->gameObject()->activeSelf());
    EXPECT_TRUE(ThrusterSmokeOn());
    EXPECT_FALSE(rocket->MainSmoke2->gameObject()->activeSelf());
}

TEST_F(FutureRocket, LaunchWithoutAnAnimatorDoesNothing) {
    go->SetActive(true);
    Frames(1);
    // Silences the spawn sound, so any sound heard later would have to come from the launch.
    rocket->audioSource->Stop();
    rocket->Launch();
    // Longer than the 29 s build-up, so a take-off that was wrongly scheduled would have happened
    // by now.
    Seconds(30);
    EXPECT_FALSE(rocket->thrusterSmoke[0]->isPlaying());
    EXPECT_FALSE(rocket->audioSource->isPlaying());
    EXPECT_FALSE(FlameOn());
    EXPECT_FALSE(rocket->MainSmoke->isPlaying());
}

TEST_F(FutureRocket, BuildsUpForTwentyNineSecondsTakesOffAndKeepsRising) {
    WithAnimator();
    go->SetActive(true);
    Frames(1);
    rocket->Launch();
    EXPECT_TRUE(rocket->thrusterSmoke[0]->isPlaying());
    EXPECT_FLOAT_EQ(rocket->audioSource->volume, 0.2f);
    // The build-up takes 29 s: at 28.9 s the flame is still off, and 0.2 s later it has replaced
    // the thruster smoke.
    Seconds(28.9f);
    EXPECT_FALSE(FlameOn());
    Seconds(0.2f);
    EXPECT_TRUE(FlameOn());
    EXPECT_FALSE(ThrusterSmokeOn());
    EXPECT_TRUE(rocket->MainSmoke->isPlaying());
    EXPECT_TRUE(rocket->BottomSmoke2->isPlaying());
    EXPECT_FLOAT_EQ(rocket->audioSource->volume, 1);
    // Gives the animator time to enter its take-off state before the state is read.
    Seconds(0.1f);
    EXPECT_EQ(rocket->anim->currentState(), "TakeOff");
    // x is half a unit off the take-off point on purpose, so that the check on x below shows the
    // script pulling it back to 2.
    rocket->transform()->SetPosition({2.5f, 4, 3});  // where the animation left it
    rocket->KeepRising();
    // An animator left on could go on writing the position that the script now moves.
    EXPECT_FALSE(rocket->anim->enabled());
    Seconds(2);
    const Vec3 p = rocket->transform()->position();
    // Two seconds at that speed add 3 to the starting height of 4.
    EXPECT_NEAR(p.y, 7, 0.05f);  // 1.5 units a second
    EXPECT_FLOAT_EQ(p.x, 2);     // held at the take-off point
    EXPECT_FLOAT_EQ(p.z, 3);
    // Undoes the whole flight: the position from before take-off, the object hidden, the rising
    // flag cleared and the animator on again, ready for another launch.
    rocket->ResetPos();
    EXPECT_EQ(rocket->transform()->position(), Vec3(2, 0, 3));
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(rocket->rising);
    EXPECT_TRUE(rocket->anim->enabled());
}

TEST_F(FutureRocket, ResetBeforeRisingLeavesThePositionButHidesItAndDropsThePendingTakeOff) {
    WithAnimator();
    go->SetActive(true);
    Frames(1);
    rocket->Launch();
    Seconds(5);
    rocket->transform()->SetPosition({2, 1, 3});  // moved by its animation, never rose by script
    // Only a rocket that rose by script is moved back, so the height of 1 stays. Hiding, silencing
    // and cancelling happen either way.
    rocket->ResetPos();
    EXPECT_EQ(rocket->transform()->position(), Vec3(2, 1, 3));
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(FlameOn());
    EXPECT_FALSE(rocket->MainSmoke->gameObject()->activeSelf());
    EXPECT_FALSE(rocket->BottomSmoke->gameObject()->activeSelf());
    EXPECT_FALSE(rocket->audioSource->isPlaying());
    go->SetActive(true);  // shown again for the next try
    // The cancelled launch had 24 s of its build-up left, so 30 s would bring its take-off if it
    // were still pending.
    Seconds(30);
    EXPECT_FALSE(FlameOn());  // the launch before the reset does not take off
    EXPECT_FALSE(rocket->MainSmoke->isPlaying());
}

}  // namespace
