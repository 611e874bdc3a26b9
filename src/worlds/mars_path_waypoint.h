#pragma once
// Moves its object along a designer-drawn path: placed at the path's first point, then, after `delay`,
// along a spline through the points for `speed` seconds (a duration, despite the name), easing in and out.
#include "platform/core/component.h"
#include "platform/core/event_list.h"

namespace arbook {

class TweenPath;

class MarsPathWaypoint : public Behaviour {
public:
    // ---- designer-set ----
    Ref<TweenPath> path;
    float speed = 50;  // seconds for the whole path
    float delay = 1;   // seconds before the move starts
    EventList OnStart;
    EventList OnComplete;

    void FollowPath();

    void Start() override { FollowPath(); }
};

}  // namespace arbook
