#pragma once
// An animator controller asset: named states (each with an optional clip) and the transitions between
// them. Scene data names it {"asset": "animators/NAME"}, the file content/animators/NAME.json:
//   {"format": 1, "defaultState": "Idle",
//    "states": [{"name": "Idle", "clip": "animations/rocket_idle"}, {"name": "Launch", "clip": "animations/launch"},
//               {"name": "Flying"}],
//    "transitions": [{"from": "Idle", "to": "Launch", "trigger": "Launch"},
//                    {"from": "Launch", "to": "Flying", "atEnd": true},
//                    {"from": "Any", "to": "Idle", "trigger": "Reset"}]}
// A transition is taken at once when its trigger is set ("from": "Any" leaves every state), or, with
// "atEnd", when the state's clip reaches its end. defaultState is optional (the first state).
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/core/asset.h"

namespace arbook {

struct AnimatorStateInfo {
    std::string name;
    Ref<AnimationClip> clip;  // none: the state holds until a trigger leaves it
};

struct AnimatorTransition {
    int from = -1;  // state index; -1 is any state
    int to = 0;
    std::string trigger;  // empty for an at-end transition
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorStateInfo> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    int FindState(const std::string& name) const;
    bool HasTrigger(const std::string& trigger) const;

    static bool Parse(const std::string& text, const std::string& file, AnimatorController& out, std::string& error);
    // The loader of "animators/NAME" assets.
    static std::shared_ptr<AnimatorController> Load(const std::string& path, std::string& error);
};

}  // namespace arbook
