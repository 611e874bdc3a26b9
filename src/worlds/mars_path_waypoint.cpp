/*
 * Puts the object on its path and hands the move to a spline tween, which raises OnStart and
 * OnComplete. A missing or empty path gives a warning, no move and no events.
 */
#include "worlds/mars_path_waypoint.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/tweens/tween.h"
#include "platform/tweens/tween_path.h"

namespace arbook {

void MarsPathWaypoint::FollowPath() {
    if (!path) {
        Log::Warning("MarsPathWaypoint \"" + gameObject()->name + "\" has no path");
        return;
    }
    std::vector<Vec3> points = path->WorldPoints();
    if (points.empty()) {
        Log::Warning("MarsPathWaypoint \"" + gameObject()->name + "\": the path has no points");
        return;
    }
    // Placed before the delay, so the object waits at the path's start. With delay 1 and speed 50
    // the move ends about 51 seconds after this call.
    transform()->SetPosition(points.front());
    if (points.size() == 1) points.push_back(points.front());  // a spline needs two points: it stays put
    Ref<MarsPathWaypoint> self(this);
    Tween::MoveSpline(gameObject(), points, speed)
        .SetDelay(delay)
        .SetEase(Ease::InOutQuad)
        .SetOnStart([self] {
            if (self) self->OnStart.Invoke();
        })
        .SetOnComplete([self] {
            if (self) self->OnComplete.Invoke();
        });
}

}  // namespace arbook
