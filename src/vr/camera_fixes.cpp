/*
 * Retags a head object on creation, and resets a camera's local position after the frame's Update
 * calls.
 */
#include "vr/camera_fixes.h"

#include "platform/core/game_object.h"

namespace arbook {

void CameraIsGood::Awake() {
    if (gameObject()->CompareTag("HeadUser") && !GameObject::FindWithTag("FloatingHead")) gameObject()->tag = "FloatingHead";
}

void OrientCamera::LateUpdate() { transform()->SetLocalPosition({0, 0, 0}); }

}  // namespace arbook
