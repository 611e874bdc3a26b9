#pragma once
// Animation: plays clips by name, one at a time or cross-fading, by game time.
//
//   Play(name)            starts the clip from its beginning at full weight and stops the others.
//   CrossFade(name, t)    over t seconds the clip's weight rises to 1 (from 0, at its start, unless it is
//                         still playing) while every other playing clip's weight falls to 0; a clip whose
//                         weight reaches 0 stops.
// A clip that does not loop stops at its end. A clip fires its events while it plays, except while it fades
// out. Clips advance once per frame (the animation service, frame step 5), never in the frame they start.
// Disabling the component holds every clip where it is.
// After each step the playing clips' curves move the object's transforms, blended by weight (see
// AnimationPose); a clip that ends gives its end's pose; with nothing playing the transforms hold.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animation_pose.h"
#include "platform/core/component.h"

namespace arbook {

struct AnimationState {
    Ref<AnimationClip> clip;
    std::string name;
    double time = 0;
    float weight = 0;
    float targetWeight = 0;
    float fadeRate = 0;  // weight per second toward targetWeight
    bool enabled = false;
    std::size_t nextEvent = 0;
    int startFrame = -1;
    std::uint64_t run = 0;  // changes whenever the state restarts or stops
};

class Animation : public Behaviour {
public:
    Ref<AnimationClip> clip;                // the default clip
    std::vector<Ref<AnimationClip>> clips;  // the clips it can play by name (the default one need not be listed)
    bool playAutomatically = true;          // play the default clip when first enabled

    // Play the default clip.
    bool Play();
    // False, with a warning, when no clip of that name is on the component.
    bool Play(const std::string& name);
    void CrossFade(const std::string& name, float fadeLength = 0.3f);
    // The form scene events call (by name, with the default 0.3 s).
    void CrossFadeByName(const std::string& name) { CrossFade(name); }
    void Stop();
    void Stop(const std::string& name);
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const;
    // A clip's state (time, weight), null when no clip has that name.
    const AnimationState* GetState(const std::string& name);
    Ref<AnimationClip> GetClip(const std::string& name) const;
    // Every clip it has played or looked up, playing or not.
    const std::vector<AnimationState>& states() const { return states_; }

    void OnEnable() override;

    // The animation service's per-frame step.
    void Advance(float dt);

private:
    AnimationState* FindOrAdd(const std::string& name);
    void Restart(AnimationState& s, float weight);
    void Halt(AnimationState& s);
    bool RunEvents(std::size_t index, double upTo);
    void Pose();

    struct Ended {
        Ref<AnimationClip> clip;
        double time = 0;
        float weight = 0;
    };
    std::vector<AnimationState> states_;
    std::vector<Ended> ended_;  // clips that reached their end in this step
    AnimationPose pose_;
    bool autoPlayed_ = false;
};

}  // namespace arbook
