#pragma once
// An animation clip asset: a length, whether it loops, and events at times that call a method by name.
// Scene data names it {"asset": "animations/NAME"}, the file content/animations/NAME.json:
//   {"format": 1, "length": 2.5, "loop": false,
//    "events": [{"time": 1.2, "method": "KeepRising"}, {"time": 2.0, "method": "Shake", "arg": 0.5}]}
// The clip's name is NAME (the last part of its path); Animation.Play takes that name.
// An event calls the method on every component of the animated object that registered it; with no
// receiver it logs a warning. This stand-in moves no transforms: it keeps time, weights and events.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/event_list.h"

namespace arbook {

class GameObject;

struct AnimationEvent {
    double time = 0;
    std::string method;
    MethodArg arg;  // none, bool, int, float or text
};

class AnimationClip : public Asset {
public:
    double length = 0;
    bool loop = false;
    std::vector<AnimationEvent> events;  // in time order

    static bool Parse(const std::string& text, const std::string& file, AnimationClip& out, std::string& error);
    // The loader of "animations/NAME" assets.
    static std::shared_ptr<AnimationClip> Load(const std::string& path, std::string& error);
};

// Call an event's method on the components of `target` that have it; false (with a warning) when none has.
bool SendAnimationEvent(GameObject& target, const AnimationEvent& event, const std::string& clipName);

}  // namespace arbook
