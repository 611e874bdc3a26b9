// Particle systems: emission by game time, play/stop/clear with children, gravity, collisions, modules.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/scene_data.h"
#include "platform/particles/particle_system.h"
#include "platform/particles/register_types.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Records the particle hits an object hears about.
class HitRecorder : public Behaviour, public IParticleCollisionHandler {
public:
    // One entry for each call, in order of arrival, so the size also tells how often the object
    // was notified.
    std::vector<std::string> others;
    void OnParticleCollision(GameObject& other) override { others.push_back(other.name); }
};

class Particles : public EngineTest {
protected:
    // The base set-up comes first, then the particle system's static state is cleared, so that no
    // test sees systems or settings of an earlier one.
    void SetUp() override {
        EngineTest::SetUp();
        ResetParticleStatics();
        RegisterParticleTypes(Registry::Get());
    }
    // A system that does not play by itself, with the given rate, emitting from one point along +Z.
    static Ref<ParticleSystem> Make(const std::string& name, float rate = 10, Transform* parent = nullptr) {
        auto go = GameObject::Create(name, parent);
        // The object stays inactive until the fields are set. Activating it starts a system whose
        // playOnAwake still has its default, true, so on an active object the system could play
        // before the next lines have their effect.
        go->SetActive(false);
        auto ps = go->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->emission.rateOverTime = rate;
        ps->shape.enabled = false;
        go->SetActive(true);
        return ps;
    }
};

}  // namespace

TEST_F(Particles, EmitsAtItsRateByGameTimeAndSimulationSpeed) {
    auto ps = Make("smoke", 10);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ps->isEmitting());
    // 10 frames of 0.1 s at 10 particles a second give 10. The default lifetime is 5 s, so none
    // has died yet.
    Frames(10, 0.1f);
    EXPECT_EQ(ps->particleCount(), 10);
    EXPECT_NEAR(ps->time(), 1.0f, 1e-5);

    auto fast = Make("fast", 10);
    fast->main.simulationSpeed = 2;
    fast->Play();
    // Half a second of game time at double speed is one second for the system, so it also emits
    // 10.
    Frames(5, 0.1f);
    EXPECT_EQ(fast->particleCount(), 10);
}

TEST_F(Particles, TheSameSeedGivesTheSameParticles) {
    auto a = Make("a", 20), b = Make("b", 20), c = Make("c", 20);
    for (auto& ps : {a, b, c}) {
        // With the shape off, all particles start at one point and fly the same way, and no seed
        // would make a difference. The sphere brings in the random part.
        ps->shape.enabled = true;
        ps->shape.shapeType = ParticleShapeType::Sphere;
    }
    a->randomSeed = b->randomSeed = 7;
    c->randomSeed = 8;
    for (auto& ps : {a, b, c}) ps->Play();
    Frames(5, 0.1f);
    // 20 a second for 0.5 s. The count is asserted because the loop below indexes the list up to
    // 9.
    ASSERT_EQ(a->particleCount(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
    // One particle is enough to show that seed 8 takes another course than seed 7.
    EXPECT_NE(a->particles()[3].position, c->particles()[3].position);
}

TEST_F(Particles, ParticlesFallUnderGravity) {
    auto ps = Make("drip", 0);
    ps->main.startSpeed = 0;
    ps->main.gravityModifier = 1;
    ps->transform()->SetPosition(Vec3(0, 10, 0));
    // Emit adds a particle without Play. Frames move it all the same, so a system that is not
    // playing still simulates what it holds.
    ps->Emit(1);
    Frames(10, 0.1f);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.velocity.y, -ParticleSystem::kGravity * 1.0f, 1e-3);
    // Stepped in 0.05 s steps: within a step's error of 10 - g t^2 / 2.
    EXPECT_NEAR(p.position.y, 10 - 0.5f * ParticleSystem::kGravity, 0.3f);
    // Each step changes the velocity first and then moves by the new velocity, so the drop falls a
    // little too far. The excess is g * h * t / 2, which is 0.025 g for h = 0.05 and t = 1, inside
    // the 0.3 allowed above. Moving before accelerating would leave it too high and fail here.
    EXPECT_LT(p.position.y, 10 - 0.5f * ParticleSystem::kGravity);
    EXPECT_NEAR(p.position.x, 0, 1e-6);
}

TEST_F(Particles, StopEmittingLetsParticlesLiveOutAndStopAndClearRemovesThem) {
    auto ps = Make("sparks", 10);
    ps->main.startLifetime = 0.5f;
    ps->Play();
    Frames(3, 0.1f);
    ASSERT_EQ(ps->particleCount(), 3);
    // The system counts as stopped at once, although three particles are still alive.
    ps->Stop(true, ParticleSystemStopBehavior::StopEmitting);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
    Frames(3, 0.1f);
    EXPECT_EQ(ps->particleCount(), 2);  // the oldest has lived its 0.5 s
    // The three were born at about 0.1, 0.2 and 0.3 s and live 0.5 s. At 0.6 s the first is gone,
    // and at 0.8 s so are the other two.
    Frames(2, 0.1f);
    EXPECT_EQ(ps->particleCount(), 0);

    ps->Play();
    Frames(3, 0.1f);
    // Clear removes the particles but does not stop the system, so the next frame emits one again.
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isEmitting());
    Frames(1, 0.1f);
    EXPECT_EQ(ps->particleCount(), 1);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    // Two more frames show that emission has ended too, and that the system was not merely
    // emptied.
    Frames(2, 0.1f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, WithOrWithoutChildren) {
    auto parent = Make("parent", 10);
    auto child = Make("child", 10, parent->transform());
    auto grandchild = Make("grandchild", 10, child->transform());
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    // Children are included by default, down to the grandchild. The parent is already playing, and
    // that must not keep the call from reaching them.
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    EXPECT_TRUE(grandchild->isPlaying());
    Frames(2, 0.1f);
    // False limits the stop to the parent, so the child plays on. The next call reaches the whole
    // tree even though the parent has already stopped.
    parent->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(child->isPlaying());
    parent->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(grandchild->isPlaying());
    EXPECT_EQ(grandchild->particleCount(), 0);
}

TEST_F(Particles, ANonLoopingSystemStopsEmittingAfterItsDurationAndStopsWhenEmpty) {
    auto ps = Make("puff", 10);
    ps->main.loop = false;
    ps->main.duration = 0.5f;
    ps->main.startLifetime = 0.3f;
    ps->Play();
    // 5 frames of 0.1 s reach the duration of 0.5 s. Emission ends there, but the system counts as
    // playing while particles remain.
    Frames(5, 0.1f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    int count = ps->particleCount();
    EXPECT_GT(count, 0);
    // The last particles are born at about 0.5 s and live 0.3 s, so at 0.8 s the system is empty
    // and stops by itself.
    Frames(3, 0.1f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(Particles, SimulateFromZeroThenPlayRewindsAndPlays) {
    auto ps = Make("burst", 10);
    ps->Play();
    Frames(5, 0.1f);
    // Simulating zero seconds with a restart empties the system, sets its time to 0 and leaves it
    // paused. Frames then pass without effect until Play is called.
    ps->Simulate(0, true, true);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(ps->time(), 0);
    EXPECT_TRUE(ps->isPaused());
    Frames(2, 0.1f);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    Frames(2, 0.1f);
    // Play goes on from the rewound time: 0.2 s at 10 a second gives 2 particles, not the 5 of the
    // first run added to them.
    EXPECT_EQ(ps->particleCount(), 2);
    EXPECT_NEAR(ps->time(), 0.2f, 1e-5);
}

TEST_F(Particles, PlaysWhenEnabledIfPlayOnAwakeAndDisablingClears) {
    auto go = GameObject::Create("thruster");
    // Make is not used here because it turns playOnAwake off, and the default is what this test is
    // about. The component waits while its object is inactive and starts when the object is
    // activated.
    go->SetActive(false);
    auto ps = go->AddComponent<ParticleSystem>();
    EXPECT_FALSE(ps->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    Frames(3, 0.1f);
    EXPECT_GT(ps->particleCount(), 0);
    go->SetActive(false);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, CollisionsAreReportedOncePerFrameToTheObjectHitAndToTheSystem) {
    auto floor = GameObject::Create("cave floor");
    floor->transform()->SetLocalScale(Vec3(10, 1, 10));
    floor->AddComponent<BoxCollider>();  // top face at y = 0.5
    auto floorHits = floor->AddComponent<HitRecorder>();
    auto trigger = GameObject::Create("trigger");
    trigger->transform()->SetPosition(Vec3(0, 1.5f, 0));
    // The trigger lies in the path between the drops and the floor. It must not stop them, or the
    // floor would not be hit at all.
    trigger->AddComponent<BoxCollider>()->isTrigger = true;

    auto ps = Make("drips", 0);
    auto selfHits = ps->gameObject()->AddComponent<HitRecorder>();
    ps->transform()->SetPosition(Vec3(0, 3, 0));
    ps->main.startSpeed = 0;
    ps->main.gravityModifier = 1;
    ps->collision.enabled = true;
    ps->Emit(3);  // three drops on the same path hit in the same frame
    // With g near 9.8, the fall of 2.5 units from y = 3 to the top at 0.5 takes about 0.71 s.
    // After 0.6 s nothing has landed, and after 0.8 s all three drops have.
    Frames(6, 0.1f);
    EXPECT_TRUE(floorHits->others.empty());
    Frames(2, 0.1f);
    // The three hits make one call to the floor and one to the system's own object. Each side gets
    // the name of the other. The single hits are still there to read, as three collision events.
    ASSERT_EQ(floorHits->others, (std::vector<std::string>{"drips"}));
    EXPECT_EQ(selfHits->others, (std::vector<std::string>{"cave floor"}));
    auto events = ps->GetCollisionEvents(*floor);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NEAR(events[0].intersection.y, 0.5f, 1e-4);
    EXPECT_NEAR(events[0].normal.y, 1, 1e-4);
    EXPECT_EQ(ps->particleCount(), 0);  // a hit costs a drop its whole lifetime

    // Off the collision mask: drops fall through.
    floor->layer = 3;
    // Every layer but 3, the floor's new one.
    ps->collision.collidesWith = ~(1 << 3);
    ps->Emit(1);
    Frames(12, 0.1f);
    // Still the one call from before. 1.2 s is enough to fall well past the floor, so a drop below
    // y = 0 has gone through it.
    EXPECT_EQ(floorHits->others.size(), 1u);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_LT(ps->particles()[0].position.y, 0);
}

TEST_F(Particles, ABouncingParticleKeepsPartOfItsSpeed) {
    auto floor = GameObject::Create("floor");
    floor->AddComponent<BoxCollider>()->size = Vec3(10, 1, 10);  // top at 0.5
    auto ps = Make("ball", 0);
    ps->transform()->SetPosition(Vec3(0, 1, 0));
    ps->main.startSpeed = 0;
    ps->main.gravityModifier = 1;
    ps->collision.enabled = true;
    ps->collision.bounce = 0.5f;
    // By default a hit ends the particle, so the loss is set to 0 for it to live on and bounce.
    ps->collision.lifetimeLoss = 0;
    ps->Emit(1);
    // The fall of 0.5 units takes about 0.32 s, so the ball has hit the floor by 0.4 s. It leaves
    // at half its speed and is still in the air 0.05 s later.
    Frames(4, 0.1f);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_GE(ps->particles()[0].position.y, 0.5f);
    Frames(1, 0.05f);
    EXPECT_GT(ps->particles()[0].position.y, 0.5f);
}

TEST_F(Particles, TrailsAndNoiseShapeTheParticlesPath) {
    auto plain = Make("plain", 0), noisy = Make("noisy", 0);
    for (auto& ps : {plain, noisy}) {
        // The same seed for both leaves the noise as the only difference between the two paths.
        ps->randomSeed = 3;
        ps->main.startSpeed = 1;
        ps->trails.enabled = true;
        // Slightly less than a quarter, so that a rounding error in the distance travelled cannot
        // delay a trail point by a step.
        ps->trails.minVertexDistance = 0.24f;
        ps->Emit(1);
    }
    // Noise is switched on after the particle was emitted and still bends its path, so the setting
    // is read while particles move and not just at their birth.
    noisy->noise.enabled = true;
    noisy->noise.strength = 5;
    Frames(10, 0.1f);  // 1 unit along the emission direction
    EXPECT_EQ(plain->particles()[0].trail.size(), 5u);  // the start, then every quarter
    EXPECT_NE(noisy->particles()[0].position, plain->particles()[0].position);
}

TEST_F(Particles, SceneDataSetsTheModulesValuesItNames) {
    Engine::Get().RegisterSceneText("S", R"({"format": 1, "scene": "S", "objects": [
      {"id": "c", "name": "Corona", "components": [{"type": "ParticleSystem", "fields": {
        "main": {"startColor": "#FF800080", "startSizeMultiplier": 0.4, "simulationSpeed": 1.5, "playOnAwake": false},
        "emission": {"rateOverTime": 100}, "shape": {"shapeType": "Sphere", "radius": 0.4},
        "trails": {"enabled": true, "widthOverTrailMultiplier": 2, "minVertexDistance": 0.01},
        "noise": {"enabled": true, "strength": 0.15, "frequency": 5}}}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("S"));
    auto ps = GameObject::Find("Corona")->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_FLOAT_EQ(ps->main.startSizeMultiplier, 0.4f);
    // The colour is written as red, green, blue, alpha; the green byte 80 is 128 in decimal.
    EXPECT_FLOAT_EQ(ps->main.startColor.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(ps->main.startLifetime, 5);  // not named: the default
    EXPECT_FLOAT_EQ(ps->emission.rateOverTime, 100);
    EXPECT_EQ(ps->shape.shapeType, ParticleShapeType::Sphere);
    EXPECT_TRUE(ps->trails.enabled);
    EXPECT_FLOAT_EQ(ps->noise.frequency, 5);
    EXPECT_FALSE(ps->isPlaying());
    // The dump writes an enum by its name, in the form the scene data is read in.
    EXPECT_EQ(SceneData::DumpComponent(*ps)["shape"]["shapeType"], "Sphere");

    Engine::Get().RegisterSceneText("Bad", R"({"format": 1, "scene": "Bad", "objects": [
      {"id": "c", "name": "C", "components": [{"type": "ParticleSystem", "fields": {
        "main": {"startSpeedMultiplier": 2}}}]}]})");
    EXPECT_FALSE(Engine::Get().LoadSceneNow("Bad"));
    EXPECT_EQ(Log::Count(LogLevel::Error,
                         "Scene 'Bad' couldn't be loaded: Bad.json:3: object \"C\", component ParticleSystem, field \"main\" "
                         "unknown key \"startSpeedMultiplier\" in the main module"),
              1)
        << Log::Entries().back().text;
}
