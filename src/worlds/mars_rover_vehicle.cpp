/*
 * Moves the rover one step per frame towards its target. Update probes the ground first; only on a
 * hit does it blend the slope and heading rotations and move the body. The wheels are then driven
 * by what the body did: steering from the change in forward direction, spin from the distance
 * covered. prevPosition and prevForward carry that from one frame to the next.
 */
#include "worlds/mars_rover_vehicle.h"

#include <glm/geometric.hpp>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"

namespace arbook {

void MarsRoverVehicle::Awake() {
    if (target) transform()->SetPosition(target->position());
}

void MarsRoverVehicle::Update() {
    const float dt = Time::deltaTime;
    Transform* t = transform();
    const Vec3 position = t->position();
    distanceDelta = glm::distance(position, prevPosition);
    if (target) {
        heading = target->position() - position;
        // Height is dropped so that the heading only turns the rover about the up axis; the pitch
        // comes from the slope.
        heading.y = 0;
    }
    const bool grounded =
        target && Physics::Raycast(position + originOffset, Vec3(0, -1, 0), hits[0], distance, layerMask);
    if (grounded) {
        slopeRotation = math::Slerp(slopeRotation, math::FromToRotation(t->up(), hits[0].normal), groundRotSlerpSpeed * dt);
        // A target straight above or at the rover gives no heading: keep looking where it looked.
        const float length = glm::length(heading);
        if (length > 1e-6f)
            lookRotation = math::Slerp(lookRotation, math::LookRotation(heading / length, math::Up()),
                                       directionalRotSlerpSpeed * dt);
        // The right-hand factor applies first: the rover turns to its heading, then tilts with the
        // slope.
        finalRotation = slopeRotation * lookRotation;
        t->SetRotation(finalRotation);
        targetPos = math::Lerp(position, target->position(), positionLerpSpeed * dt);
        // The blended height is replaced by the ground's, so a target above the ground does not
        // lift the rover.
        targetPos.y = hits[0].point.y + groundOffset;
        prevPosition = position;
        t->SetPosition(targetPos);
    }
    const Vec3 up = t->up();
    // A turn of 2 degrees in a frame steers 30 at the default multiplier; 3 degrees would give 45
    // and is held to 35.
    const float steering = math::Clamp(math::SignedAngle(prevForward, t->forward(), up) * angleMultiplier,
                                       -maxWheelAngle, maxWheelAngle);
    wheelRotation = math::AngleAxis(steering, up);
    // Moving 0.3 units gives 3 degrees of spin, while 0.8 would give 8 and is capped at 5. No dt
    // here: the distance is already per frame.
    wheelRotationSpeed = math::Clamp(wheelRotationMultiplier * distanceDelta, 0, maxWheelRotationSpeed);
    for (const Wheels& wheel : frontWheels) {
        if (wheel.wheelPivot)
            wheel.wheelPivot->SetLocalRotation(
                math::Slerp(wheel.wheelPivot->localRotation(), wheelRotation, wheelSlerpSpeed * dt));
        SpinWheel(wheel);
    }
    for (const Wheels& wheel : rearWheels) SpinWheel(wheel);
    prevForward = t->forward();
}

void MarsRoverVehicle::SpinWheel(const Wheels& wheel) const {
    if (wheel.wheelMesh) wheel.wheelMesh->Rotate(-math::Right(), wheelRotationSpeed, Space::Self);
}

}  // namespace arbook
