#pragma once
// The settings of a particle system, in plain modules as scene data writes them:
//   "main": {"startSpeed": 2, "gravityModifier": 1}, "emission": {"rateOverTime": 30}, ...
// (a module in scene data sets only the values it names).
#include <cstdint>

#include "platform/core/math.h"

namespace arbook {

enum class ParticleShapeType { Sphere = 0, Cone = 1 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

struct MainModule {
    float duration = 5;             // seconds of one emission cycle
    bool loop = true;               // start the next cycle at its end; otherwise stop emitting
    float startLifetime = 5;        // seconds a particle lives
    float startSpeed = 5;           // units per second along the shape's direction
    float startSize = 1;
    float startSizeMultiplier = 1;  // a particle's size is startSize * startSizeMultiplier
    Color startColor = Color::White();
    float gravityModifier = 0;      // times the world gravity (9.81 units/s^2 downwards)
    float simulationSpeed = 1;      // times game time
    int maxParticles = 1000;
    bool playOnAwake = true;        // play whenever it becomes enabled
};

struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;  // particles per second of simulation
};

struct ShapeModule {
    bool enabled = true;
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    float radius = 1;   // sphere radius, or the cone's base radius
    float angle = 25;   // cone half-angle in degrees, around the system's forward (Z)
};

struct TrailModule {
    bool enabled = false;
    float widthOverTrailMultiplier = 1;
    float minVertexDistance = 0.2f;  // a trail gets a point each time its particle moved this far
    int maxPoints = 64;              // the oldest point goes beyond this
};

struct NoiseModule {
    bool enabled = false;
    float strength = 1;     // units per second^2 of turbulent push
    float frequency = 0.5f; // turns per second of the push's direction
};

struct CollisionModule {
    bool enabled = false;
    int collidesWith = ~0;        // layer mask
    float bounce = 0;             // fraction of the speed kept, mirrored on the surface
    float lifetimeLoss = 1;       // fraction of its lifetime a particle loses per hit (1: it dies)
    bool sendCollisionMessages = true;
};

}  // namespace arbook
