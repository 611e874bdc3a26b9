/*
 * Keeps the list of players to be stepped and advances those that are enabled.
 */
#include "platform/video/video_service.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/video/video_player.h"

namespace arbook {

VideoService& VideoService::Get() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static VideoService* service = new VideoService();
    return *service;
}

void VideoService::Track(VideoPlayer& player) {
    auto& list = Get().players_;
    // A player listed twice would advance twice per frame.
    if (std::none_of(list.begin(), list.end(), [&](const Ref<VideoPlayer>& r) { return r.get() == &player; }))
        list.emplace_back(&player);
}

void VideoService::SchedulerStep() {
    // Disabled players drop out; enabling one tracks it again.
    std::erase_if(players_, [](const Ref<VideoPlayer>& p) { return !p || !p->isActiveAndEnabled(); });
    // Advance can run listeners that track more players, which would invalidate an iteration over
    // players_ itself.
    auto snapshot = players_;
    for (auto& p : snapshot)
        if (p && p->isActiveAndEnabled()) p->Advance(Time::deltaTime);
}

}  // namespace arbook
