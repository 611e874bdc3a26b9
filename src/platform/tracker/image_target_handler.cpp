/*
 * Turns track success and track fail calls into a placement of the object and two pairs of events,
 * with pose and flags set before any event is raised.
 */
#include "platform/tracker/image_target_handler.h"

#include "platform/core/transform.h"

namespace arbook {

void ImageTargetHandler::OnTrackSuccess(int id, const std::string& /*name*/, const Mat4& pose) {
    transform()->SetPositionAndRotation(math::PositionOf(pose), math::RotationOf(pose));
    tracked_ = true;
    trackedId_ = id;
    found.Invoke();
    onTargetFound.Invoke();
}

void ImageTargetHandler::OnTrackFail() {
    tracked_ = false;
    lost.Invoke();
    onTargetLost.Invoke();
}

}  // namespace arbook
