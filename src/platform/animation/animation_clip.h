#pragma once
// An animation clip asset: a length, whether it loops, transform curves, and events at times that call a
// method by name. Scene data names it {"asset": "animations/NAME"}, the file content/animations/NAME.json:
//   {"format": 1, "length": 2.5, "loop": false,
//    "curves": [{"path": "Neck", "property": "rotation", "interpolation": "linear",
//                "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1.2, "value": [-30, 0, 0]}]}],
//    "events": [{"time": 1.2, "method": "KeepRising"}, {"time": 2.0, "method": "Shake", "arg": 0.5}]}
// "curves" is optional (a clip without it keeps time and events and moves nothing). A curve's "path" names
// the object it moves below the animated one ("" or absent: the animated object itself); "property" is
// "position", "rotation", "eulerAngles" or "scale" (local values); "interpolation" "step", "linear" (the
// default) or "cubic". Key values are 3 numbers (rotations: Euler degrees, or 4 numbers for a quaternion
// x, y, z, w); cubic keys may carry "inTangent" and "outTangent" (per second, as many numbers as the
// stored value: 4 for rotations; default 0). Key times rise, from 0 to the clip's length.
// A clip of a glTF model's animation is named {"asset": "models/MODEL/ANIMATION"} (see model.h).
// The clip's name is NAME (the last part of its path); Animation.Play takes that name.
// An event calls the method on every component of the animated object that registered it; with no
// receiver it logs a warning.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/transform_curve.h"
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
    std::vector<TransformCurve> curves;

    static bool Parse(const std::string& text, const std::string& file, AnimationClip& out, std::string& error);
    // The loader of clip assets: "animations/NAME" from its file, other folders through their source.
    static std::shared_ptr<AnimationClip> Load(const std::string& path, std::string& error);
    // Clips kept in other assets (a model's animations): paths under "folder/" go to `source`.
    using Source = std::function<std::shared_ptr<AnimationClip>(const std::string& path, std::string& error)>;
    static void AddSource(const std::string& folder, Source source);
};

// Call an event's method on the components of `target` that have it; false (with a warning) when none has.
bool SendAnimationEvent(GameObject& target, const AnimationEvent& event, const std::string& clipName);

}  // namespace arbook
