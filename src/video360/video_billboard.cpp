/*
 * Start takes the camera's transform once, and Update re-aims the object at it.
 */
#include "video360/video_billboard.h"

#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace arbook {

void videoBillboard::Start() {
    // Without a main camera, target keeps whatever it held.
    if (auto camera = Camera::main()) target = Ref<Transform>(camera->transform());
}

void videoBillboard::Update() {
    if (!target) return;
    transform()->SetRotation(math::LookRotation(target->position() - transform()->position(), Vec3(0, 1, 0)));
}

}  // namespace arbook
