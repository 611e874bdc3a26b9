/*
 * Keeps a list of players without duplicates and, each frame, drops the gone or disabled ones and
 * advances the rest; a dropped player comes back through Track.
 */
#include "platform/timeline/timeline_service.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/timeline/timeline_player.h"

namespace arbook {

TimelineService& TimelineService::Get() {
    static TimelineService* service = new TimelineService();
    return *service;
}

void TimelineService::Track(TimelinePlayer& player) {
    auto& list = Get().players_;
    if (std::none_of(list.begin(), list.end(), [&](const Ref<TimelinePlayer>& r) { return r.get() == &player; }))
        list.emplace_back(&player);
}

void TimelineService::SchedulerStep() {
    std::erase_if(players_, [](const Ref<TimelinePlayer>& p) { return !p || !p->isActiveAndEnabled(); });
    // Bound calls may enable or start other players, and Track then appends to players_, which
    // would invalidate a loop over it. They may also disable a later player, hence the second
    // test.
    auto snapshot = players_;
    for (auto& p : snapshot)
        if (p && p->isActiveAndEnabled()) p->Advance(Time::deltaTime);
}

}  // namespace arbook
