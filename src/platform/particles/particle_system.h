#pragma once
// ParticleSystem: a deterministic particle simulation on game time.
//
//   Play()                starts emitting (from time 0, or goes on when paused); with children also every
//                         particle system below it.
//   Stop(.., behaviour)   stops emitting; StopEmitting lets the particles alive live out their lifetime,
//                         StopEmittingAndClear removes them. isPlaying is false from the call.
//   Clear()               removes the particles alive; emitting goes on.
//   Simulate(t)           (restart: from time 0, cleared) runs t seconds at once and leaves it paused; Play goes on.
// A system that does not loop stops emitting after main.duration and stops once its particles are gone.
// Particles are emitted from the system's world position along the shape, fall under gravity times
// main.gravityModifier, are pushed by noise, and, with the collision module, hit the enabled non-trigger
// colliders of its layer mask: each frame, every object hit is reported once to the
// IParticleCollisionHandler components on it (other = the system's object) and on the system's object
// (other = the object hit). The same seed gives the same particles (randomSeed, or one taken from the
// object's id when 0). Disabling the system stops and clears it. One step per frame (the particle service,
// frame step 5), never in the frame it started.
#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/enabled_list.h"
#include "platform/particles/particle_modules.h"

namespace arbook {

class GameObject;

// Implemented by components that want to hear about particle hits.
class IParticleCollisionHandler {
public:
    virtual ~IParticleCollisionHandler() = default;
    virtual void OnParticleCollision(GameObject& other) = 0;
};

struct Particle {
    Vec3 position{0, 0, 0};  // world space
    Vec3 velocity{0, 0, 0};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color;
    Vec3 noisePhase{0, 0, 0};
    std::vector<Vec3> trail;  // with the trail module: points it passed, oldest first
};

struct ParticleCollisionEvent {
    Ref<GameObject> other;
    Vec3 intersection{0, 0, 0};
    Vec3 normal{0, 0, 0};
    Vec3 velocity{0, 0, 0};  // before the hit
};

class ParticleSystem : public Behaviour {
public:
    static constexpr float kGravity = 9.81f;

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    TrailModule trails;
    NoiseModule noise;
    CollisionModule collision;
    std::uint32_t randomSeed = 0;

    void Play();  // with children
    void Play(bool withChildren);
    void Pause();
    void Pause(bool withChildren);
    void Stop();  // with children, StopEmitting
    void Stop(bool withChildren, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear();
    void Clear(bool withChildren);
    void Simulate(float t, bool withChildren = true, bool restart = true);
    // Emit particles at once, playing or not.
    void Emit(int count);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool isEmitting() const { return isPlaying() && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // The hits on one object in the last step.
    std::vector<ParticleCollisionEvent> GetCollisionEvents(const GameObject& other) const;

    void OnEnable() override;
    void OnDisable() override;
    ~ParticleSystem() override;
    // Enabled systems on active objects, in the order they became so (the particle draw source reads them).
    static const std::vector<ParticleSystem*>& Enabled();

    // The particle service's per-frame step.
    void Advance(float dt);

private:
    std::vector<ParticleSystem*> Family(bool withChildren);
    void Restart();
    void Step(float dt, std::vector<ParticleCollisionEvent>& hits);
    void Spawn(int count);
    float Random01();
    void Report(const std::vector<ParticleCollisionEvent>& hits);

    std::vector<Particle> particles_;
    std::vector<ParticleCollisionEvent> lastHits_;
    std::mt19937 rng_;
    float time_ = 0;
    double emitDebt_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    bool seeded_ = false;
    bool warnedSteps_ = false;  // the step cap was reached once (said once)
    int startFrame_ = -1;
    EnabledList<ParticleSystem>::Entry listed_;
};

}  // namespace arbook
