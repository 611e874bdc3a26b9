/*
 * Moves a playhead through a timeline asset and invokes the calls bound to each event it crosses.
 * Play and OnEnable register the player with TimelineService, whose frame step calls Advance. The
 * playhead is time_ together with next_, and whatever jumps in time must set both. Since bound
 * calls can control the player that is firing them, run_ counts stops and starts so that Advance
 * can tell its run has ended.
 */
#include "platform/timeline/timeline_player.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/timeline/timeline_service.h"

namespace arbook {

void TimelinePlayer::SetPlayableAsset(Ref<TimelineAsset> asset) {
    if (asset == asset_) return;
    Stop();
    asset_ = std::move(asset);
}

// Finds the first event at or after time_. The epsilon keeps an event at the very time sought
// ahead: with events at 1, 2 and 3, seeking 2 leaves next_ at index 1.
void TimelinePlayer::SeekEvents() {
    next_ = 0;
    if (!asset_) return;
    const auto& events = asset_->events;
    while (next_ < events.size() && events[next_].time < time_ - Time::kEpsilon) ++next_;
}

void TimelinePlayer::Play() {
    if (!asset_ || state_ == PlayState::Playing) return;
    // After a pause next_ must stay as it is; seeking would fire again an event already fired at
    // the current time.
    if (state_ == PlayState::Stopped) {
        ++run_;
        SeekEvents();
    }
    state_ = PlayState::Playing;
    startFrame_ = Time::frameCount;
    TimelineService::Track(*this);
}

void TimelinePlayer::Play(Ref<TimelineAsset> asset) {
    SetPlayableAsset(std::move(asset));
    Play();
}

void TimelinePlayer::Pause() {
    if (state_ == PlayState::Playing) state_ = PlayState::Paused;
}

void TimelinePlayer::Resume() {
    if (state_ == PlayState::Paused) Play();
}

void TimelinePlayer::Stop() {
    // Rewinding comes before the state test so that a time set while stopped is cleared too.
    time_ = 0;
    next_ = 0;
    if (state_ == PlayState::Stopped) return;
    state_ = PlayState::Stopped;
    ++run_;
    // Comes last so that listeners find the player stopped and rewound, and may start it again.
    stopped.Invoke();
}

void TimelinePlayer::SetTime(double seconds) {
    time_ = std::clamp(seconds, 0.0, duration());
    SeekEvents();
}

void TimelinePlayer::OnEnable() {
    TimelineService::Track(*this);
    if (playOnAwake) Play();
}

void TimelinePlayer::OnDisable() { Pause(); }

void TimelinePlayer::Advance(float dt) {
    if (state_ != PlayState::Playing || !asset_ || startFrame_ == Time::frameCount) return;
    const Ref<TimelineAsset> asset = asset_;  // kept alive while its events run
    const auto& events = asset->events;
    const double end = asset->duration;
    const std::uint64_t run = run_;
    double target = time_ + dt;
    while (true) {
        const double upTo = std::min(target, end);
        while (next_ < events.size() && events[next_].time <= upTo + Time::kEpsilon) {
            // next_ moves on before the call, so a call that pauses the player does not get the
            // same event again on resuming.
            const TimelineEvent& e = events[next_++];
            time_ = e.time;
            auto it = bindings.events.find(e.name);
            if (it != bindings.events.end()) {
                EventList calls = it->second;  // a call may change the bindings
                calls.Invoke();
            }
            // A call may have stopped, paused, re-assigned or destroyed the player.
            if (run != run_ || state_ != PlayState::Playing || !IsAlive()) return;
        }
        if (target < end - Time::kEpsilon) {
            time_ = target;
            return;
        }
        // The overshoot carries into the next lap: with end = 10 and target = 10.3, the lap runs
        // on to 0.3. Without the test on `end`, an asset of length 0 would loop here forever.
        if (wrapMode == TimelineWrap::Loop && end > Time::kEpsilon) {
            target -= end;
            time_ = 0;
            next_ = 0;
            continue;
        }
        Stop();  // the end: stops and rewinds
        return;
    }
}

}  // namespace arbook
