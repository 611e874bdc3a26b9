/*
 * Simulates particle systems on game time. Play, Emit and Simulate hand a system to
 * ParticleService, whose step calls Advance. Advance scales the frame time, cuts it into short
 * steps and gives each to Step, which ages, moves and collides the living particles before Spawn
 * adds new ones; the hits of all steps go to Report together. Playing, paused and emitting are
 * separate flags because particles can outlive playback: a stopped system keeps advancing until
 * its last particle is gone. Restart has to seed the generator before Spawn draws from it.
 */
#include "platform/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/particles/particle_service.h"
#include "platform/physics/physics.h"

namespace arbook {

namespace {
// Long frames are simulated in steps no longer than this, so particles do not tunnel through colliders.
constexpr float kMaxStep = 0.05f;
// Steps a frame may take (10 s of simulation at the largest step), and a Simulate() call (100 s).
constexpr int kMaxFrameSteps = 200;
constexpr int kMaxSimulateSteps = 2000;

// Runs `total` seconds in steps of at most kMaxStep, at most `maxSteps` of them: a huge simulation
// speed or prewarm time costs a bounded amount of work a frame, and says so once.
template <class F>
void BoundedSteps(float total, int maxSteps, bool& warned, const std::string& who, F step) {
    // Written as a negation so that NaN returns here too.
    if (!(total > 1e-7f)) return;
    // 0.12 s gives 2.4, rounded up to 3 steps of 0.05, 0.05 and 0.02. Taking off 1e-6 keeps
    // rounding noise at a whole multiple from adding a step.
    const double wanted = std::ceil(static_cast<double>(total) / kMaxStep - 1e-6);
    int steps = static_cast<int>(std::min(wanted, static_cast<double>(maxSteps)));
    if (wanted > maxSteps && !warned) {
        warned = true;
        Log::Warning("ParticleSystem \"" + who + "\": more than " + std::to_string(maxSteps) +
                     " steps in one frame; simulating " + std::to_string(maxSteps * kMaxStep) +
                     " s of it (simulationSpeed is meant for 0..100)");
    }
    double left = total;
    for (int i = 0; i < steps && left > 1e-7; ++i) {
        const float dt = static_cast<float>(std::min(left, static_cast<double>(kMaxStep)));
        step(dt);
        left -= dt;
    }
}
constexpr float kTwoPi = 6.28318530718f;
}  // namespace

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
    std::vector<ParticleSystem*> out{this};
    if (!withChildren || !gameObject()) return out;
    for (auto& ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        if (ps.get() != this) out.push_back(ps.get());
    return out;
}

// Keeps the top 24 of 32 random bits, as many as a float holds exactly, so the result is at least
// 0 and always below 1.
float ParticleSystem::Random01() { return static_cast<float>(rng_() >> 8) * (1.0f / 16777216.0f); }

// Rewinds the generator, clock and emission remainder, but leaves living particles alone; Simulate
// clears them itself. With randomSeed 0 the seed comes from the object's scene id and name, so
// renaming the object changes its particles.
void ParticleSystem::Restart() {
    std::uint32_t seed = randomSeed;
    if (seed == 0 && gameObject()) seed = static_cast<std::uint32_t>(std::hash<std::string>{}(gameObject()->sceneId + "/" + gameObject()->name));
    rng_.seed(seed ? seed : 1u);
    seeded_ = true;
    time_ = 0;
    emitDebt_ = 0;
}

void ParticleSystem::Play() { Play(true); }

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) {
        // Resuming keeps the clock and random sequence; only a system that was not playing gets a
        // Restart. One already playing is left untouched.
        if (ps->paused_) {
            ps->paused_ = false;
            if (!ps->playing_) continue;  // a paused, stopped system only lets its particles move on
        } else if (!ps->playing_) {
            ps->Restart();
            ps->playing_ = true;
            ps->emitting_ = true;
        } else {
            continue;
        }
        // Advance skips the frame stored here, so the first step comes a frame later.
        ps->startFrame_ = Time::frameCount;
        ParticleService::Track(*ps);
    }
}

void ParticleSystem::Pause() { Pause(true); }

void ParticleSystem::Pause(bool withChildren) {
    // An idle, empty system is not marked paused; otherwise the next Play would take the resume
    // branch and never start it.
    for (ParticleSystem* ps : Family(withChildren))
        if (ps->playing_ || !ps->particles_.empty()) ps->paused_ = true;
}

void ParticleSystem::Stop() { Stop(true, ParticleSystemStopBehavior::StopEmitting); }

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* ps : Family(withChildren)) {
        ps->playing_ = ps->paused_ = ps->emitting_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps->particles_.clear();
    }
}

void ParticleSystem::Clear() { Clear(true); }

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) {
        ps->particles_.clear();
        ps->emitDebt_ = 0;
    }
}

// Runs t as simulation seconds, without simulationSpeed. The hits stay in a local list, so no
// handler is called and GetCollisionEvents does not change. Ending paused makes Advance skip the
// system until Play resumes it.
void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    for (ParticleSystem* ps : Family(withChildren)) {
        if (restart || !ps->seeded_) {
            ps->particles_.clear();
            ps->Restart();
        }
        ps->playing_ = true;
        ps->emitting_ = true;
        std::vector<ParticleCollisionEvent> hits;
        BoundedSteps(t, kMaxSimulateSteps, ps->warnedSteps_, ps->gameObject() ? ps->gameObject()->name : "",
                     [&](float dt) { ps->Step(dt, hits); });
        ps->paused_ = true;
        ParticleService::Track(*ps);
    }
}

void ParticleSystem::Emit(int count) {
    // Seeds a system that has never played. Emit does not set playing_; Advance moves the
    // particles anyway because the pool is not empty.
    if (!seeded_) Restart();
    Spawn(count);
    ParticleService::Track(*this);
}

// Adds up to count particles, stopping at maxParticles; zero or less adds none. Speed, size,
// colour and lifetime are copied from the modules here, so later changes reach only new particles,
// while gravity and noise are read in each Step and affect living ones. With the shape disabled,
// particles start at the origin and fly along forward Z.
void ParticleSystem::Spawn(int count) {
    const Transform* t = transform();
    const Vec3 origin = t ? t->position() : Vec3(0);
    const Quat rotation = t ? t->rotation() : math::Identity();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < main.maxParticles; ++i) {
        Vec3 offset(0), direction(0, 0, 1);
        if (shape.enabled && shape.shapeType == ParticleShapeType::Sphere) {
            // A direction uniform on the sphere, a start point inside it along that direction.
            float z = 2 * Random01() - 1, a = kTwoPi * Random01(), r = std::sqrt(std::max(0.0f, 1 - z * z));
            direction = Vec3(r * std::cos(a), r * std::sin(a), z);
            offset = direction * (shape.radius * Random01());
        } else if (shape.enabled) {
            // A point on the cone's base disc; the further out, the more the direction leans out.
            float a = kTwoPi * Random01(), d = std::sqrt(Random01());
            Vec3 disc(d * std::cos(a), d * std::sin(a), 0);
            offset = disc * shape.radius;
            // At 25 degrees the tangent is 0.466, so a rim point (d = 1) leans out the full 25
            // degrees and one at d = 0.5 about 13.
            direction = glm::normalize(Vec3(0, 0, 1) + disc * std::tan(shape.angle * math::kDeg2Rad));
        }
        Particle p;
        p.position = origin + rotation * offset;
        p.velocity = rotation * direction * main.startSpeed;
        p.lifetime = std::max(main.startLifetime, 1e-4f);
        p.size = main.startSize * main.startSizeMultiplier;
        p.color = main.startColor;
        p.noisePhase = Vec3(Random01(), Random01(), Random01()) * kTwoPi;
        if (trails.enabled) p.trail.push_back(p.position);
        particles_.push_back(std::move(p));
    }
}

void ParticleSystem::Step(float dt, std::vector<ParticleCollisionEvent>& hits) {
    // Particles alive move first; the ones emitted in this step start moving in the next.
    const Vec3 gravity(0, -kGravity * main.gravityModifier, 0);
    // Survivors are packed to the front in order: kept never passes i, and each continue below
    // drops its particle by not advancing it.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += gravity * dt;
        if (noise.enabled) {
            float w = kTwoPi * noise.frequency * p.age;
            p.velocity += noise.strength * dt *
                          Vec3(std::sin(w + p.noisePhase.x), std::sin(w + p.noisePhase.y), std::sin(w + p.noisePhase.z));
        }
        // Uses the velocity already updated in this step. The ray below covers just this move, for
        // example 0.25 units at speed 5 and a 0.05 s step.
        Vec3 next = p.position + p.velocity * dt;
        if (collision.enabled) {
            Vec3 move = next - p.position;
            float length = glm::length(move);
            if (length > 1e-7f) {
                RaycastHit hit;
                bool found = false;
                // Takes the first non-trigger hit in the order RaycastAll returns them.
                for (auto& h : Physics::RaycastAll(Ray{p.position, move / length}, length, collision.collidesWith))
                    if (h.collider && !h.collider->isTrigger) {
                        hit = h;
                        found = true;
                        break;
                    }
                if (found) {
                    // Recorded before the velocity changes and before the lifetime check, so a
                    // particle killed by the hit still reports it.
                    hits.push_back({Ref<GameObject>(hit.collider->gameObject()), hit.point, hit.normal, p.velocity});
                    p.age += p.lifetime * collision.lifetimeLoss;
                    // Velocity (3, -4, 0) on a floor with normal (0, 1, 0) mirrors to (3, 4, 0); a
                    // bounce of 0.5 leaves (1.5, 2, 0).
                    Vec3 reflected = p.velocity - 2 * glm::dot(p.velocity, hit.normal) * hit.normal;
                    p.velocity = reflected * collision.bounce;
                    // Lifts the particle slightly off the surface, so the next ray does not start
                    // on it and hit again at distance 0. The rest of this step's move is dropped.
                    next = hit.point + hit.normal * 1e-4f;
                    if (p.age >= p.lifetime) continue;
                }
            }
        }
        p.position = next;
        if (trails.enabled) {
            if (p.trail.empty() || glm::length(p.position - p.trail.back()) >= trails.minVertexDistance)
                p.trail.push_back(p.position);
            if (static_cast<int>(p.trail.size()) > std::max(trails.maxPoints, 2)) p.trail.erase(p.trail.begin());
        }
        if (kept != i) particles_[kept] = std::move(p);
        ++kept;
    }
    particles_.resize(kept);

    // Particles from Emit on a stopped system have moved by now; the clock and emission run only
    // while playing.
    if (!playing_) return;
    time_ += dt;
    if (emitting_ && emission.enabled && emission.rateOverTime > 0) {
        // Carries fractions between steps: at 30 per second and 0.05 s the debt is 1.5, so one
        // particle spawns and 0.5 stays; the next step reaches 2.0 and spawns two.
        emitDebt_ += static_cast<double>(emission.rateOverTime) * dt;
        // No step makes more particles than a system can hold (the rest of a huge rate is dropped).
        emitDebt_ = std::min(emitDebt_, static_cast<double>(std::max(main.maxParticles, 0)) + 1.0);
        int n = static_cast<int>(std::floor(emitDebt_ + 1e-6));
        emitDebt_ -= n;
        Spawn(n);
    }
    // Looping keeps the overshoot, so 5.02 of 5 becomes 0.02. A duration of zero or less never
    // ends the cycle.
    if (time_ >= main.duration && main.duration > 0) {
        if (main.loop) time_ = std::fmod(time_, main.duration);
        else emitting_ = false;
    }
    // Checked after Spawn, so particles made in the final emitting step keep the system playing
    // until they die.
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Advance(float dt) {
    if (paused_ || startFrame_ == Time::frameCount) return;
    if (!playing_ && particles_.empty()) return;
    float scaled = dt * std::max(main.simulationSpeed, 0.0f);
    std::vector<ParticleCollisionEvent> hits;
    BoundedSteps(scaled, kMaxFrameSteps, warnedSteps_, gameObject() ? gameObject()->name : "",
                 [&](float step) { Step(step, hits); });
    // Stored before Report, so that a handler can call GetCollisionEvents for the hits it is being
    // told about. The list covers all steps of this frame.
    lastHits_ = hits;
    if (collision.enabled && collision.sendCollisionMessages && !hits.empty()) Report(hits);
}

std::vector<ParticleCollisionEvent> ParticleSystem::GetCollisionEvents(const GameObject& other) const {
    std::vector<ParticleCollisionEvent> out;
    for (const auto& h : lastHits_)
        if (h.other.get() == &other) out.push_back(h);
    return out;
}

// Reduces the hits to distinct objects first, so ten particles on one wall make one call per
// handler. References are tested again around each call because a handler may destroy either
// object.
void ParticleSystem::Report(const std::vector<ParticleCollisionEvent>& hits) {
    std::vector<Ref<GameObject>> objects;
    for (const auto& h : hits)
        if (std::find(objects.begin(), objects.end(), h.other) == objects.end()) objects.push_back(h.other);
    Ref<GameObject> self(gameObject());
    for (auto& other : objects) {
        if (!other || !self) continue;
        for (auto& handler : other->GetComponents<IParticleCollisionHandler>())
            if (handler && self) handler->OnParticleCollision(*self);
        if (!self || !other) continue;
        for (auto& handler : self->GetComponents<IParticleCollisionHandler>())
            if (handler && other) handler->OnParticleCollision(*other);
    }
}

const std::vector<ParticleSystem*>& ParticleSystem::Enabled() { return EnabledList<ParticleSystem>::Items(); }

ParticleSystem::~ParticleSystem() { listed_.Leave(this); }

void ParticleSystem::OnEnable() {
    listed_.Join(this);
    ParticleService::Track(*this);
    // Plays this system alone; child systems have their own OnEnable and playOnAwake.
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    listed_.Leave(this);
    Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
}

}  // namespace arbook
