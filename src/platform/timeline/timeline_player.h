#pragma once
// TimelinePlayer: plays a timeline asset by game time and calls what the scene binds to its events.
//
//   Play()    from the start (or from a time set while stopped); a paused player goes on where it was.
//   Pause()   holds the time; Resume() (or Play()) goes on from it.
//   Stop()    ends playing and rewinds to 0; no later event fires.
//   state()   Playing, Paused or Stopped. At the end of the asset the player stops and rewinds by itself
//             (wrapMode None) or starts the next lap (Loop).
// Each event fires once each time playing crosses its time (an event at 0 on the first frame after Play),
// in time order. `stopped` is invoked whenever playing stops: at the end, by Stop(), or by a change of asset.
// Playing advances once per frame (the timeline service, frame step 5), never in the frame it started.
// Disabling the player (or its object) pauses it.
#include <cstdint>
#include <map>
#include <string>

#include "platform/core/component.h"
#include "platform/core/event_list.h"
#include "platform/timeline/timeline_asset.h"

namespace arbook {

enum class PlayState { Stopped, Paused, Playing };
enum class TimelineWrap { None, Loop };

// Event name -> the calls it makes. Scene data: {"StartDrip": [{"object", "component", "method", "arg"}], ...}.
struct TimelineBindings {
    std::map<std::string, EventList> events;
};

class TimelinePlayer : public Behaviour {
public:
    TimelineBindings bindings;
    TimelineWrap wrapMode = TimelineWrap::None;
    bool playOnAwake = false;  // play whenever it becomes enabled
    EventList stopped;

    Ref<TimelineAsset> playableAsset() const { return asset_; }
    // A different asset (or none) stops what plays now.
    void SetPlayableAsset(Ref<TimelineAsset> asset);

    void Play();
    void Play(Ref<TimelineAsset> asset);
    void Pause();
    void Resume();
    void Stop();
    PlayState state() const { return state_; }
    bool isPlaying() const { return state_ == PlayState::Playing; }
    double time() const { return time_; }
    // Jump to a time (clamped to the asset); events from that time on are still ahead.
    void SetTime(double seconds);
    double duration() const { return asset_ ? asset_->duration : 0; }
    // The calls of one event name, for code to add listeners to.
    EventList& On(const std::string& eventName) { return bindings.events[eventName]; }

    void OnEnable() override;
    void OnDisable() override;

    // The timeline service's per-frame step.
    void Advance(float dt);

private:
    void SeekEvents();

    Ref<TimelineAsset> asset_;
    PlayState state_ = PlayState::Stopped;
    double time_ = 0;
    std::size_t next_ = 0;   // first event not yet fired in this lap
    std::uint64_t run_ = 0;  // changes whenever playing is stopped or restarted
    int startFrame_ = -1;
};

}  // namespace arbook
