#pragma once
// The rover's driving model: chases its target over the ground, settles onto the ground under it, turns
// towards where it heads, steers its front wheels by how fast it turns and spins every wheel by the
// distance it covered.
#include <array>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/collider.h"

namespace arbook {

class Transform;

// One wheel: the pivot turned for steering and the mesh spun about its own axis.
struct Wheels {
    Ref<Transform> wheelPivot;
    Ref<Transform> wheelMesh;
};

class MarsRoverVehicle : public Behaviour {
public:
    // ---- designer-set ----
    Ref<Transform> target;
    Vec3 originOffset{0, 0, 0};  // from the rover's position to the ground probe's origin
    float groundOffset = 0;      // height of the rover's root above the ground
    float distance = 10;         // longest ground probe
    int layerMask = ~0;          // layers that count as ground
    float positionLerpSpeed = 25;
    float groundRotSlerpSpeed = 5;
    float directionalRotSlerpSpeed = 5;
    std::vector<Wheels> frontWheels;
    std::vector<Wheels> rearWheels;  // only their meshes spin
    float wheelRotationMultiplier = 10;  // degrees of spin per unit moved
    float maxWheelRotationSpeed = 5;     // degrees per frame
    float angleMultiplier = 15;          // steering degrees per degree of turn in a frame
    float maxWheelAngle = 35;
    float wheelSlerpSpeed = 5;

    // ---- working state ----
    std::array<RaycastHit, 1> hits{};  // the ground probe's result
    // Start as the identity: the slerps towards the ground and the heading begin from no turn at all.
    Quat slopeRotation = math::Identity();
    Quat lookRotation = math::Identity();
    Quat finalRotation = math::Identity();
    Quat wheelRotation = math::Identity();
    float wheelRotationSpeed = 0;
    Vec3 heading{0, 0, 0};
    Vec3 targetPos{0, 0, 0};
    Vec3 prevForward{0, 0, 0};
    Vec3 prevPosition{0, 0, 0};
    float distanceDelta = 0;

    void Awake() override;
    void Update() override;

private:
    void SpinWheel(const Wheels& wheel) const;
};

}  // namespace arbook
