#pragma once
// The pose the clips playing on one object give its transforms in a frame: every curve of every clip is
// sampled at the clip's time and blended by the clip's weight, per transform and property (positions and
// scales as weighted averages, rotations by slerp). Where the weights of a property add up to less than 1
// the rest is the property's own value from before any clip of this component first moved it, so a clip
// fading out hands its transforms back smoothly, and a property no playing clip moves returns to it.
//
// Curves bind by path below the animated object once per clip; a path that names nothing is looked up
// again on later frames (a model's objects may be built after the clip starts) and moves nothing meanwhile.
// The pose holds its transforms and clips weakly: it keeps neither alive (a component's own transform among
// them, which would hold the component in a cycle).
#include <memory>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/core/transform.h"

namespace arbook {

class AnimationPose {
public:
    // Add a clip sampled at `time` with `weight`, its curves found below `root`.
    void Add(Transform& root, const Ref<AnimationClip>& clip, double time, float weight);
    // Write the blend into the transforms and start the next frame's.
    void Apply();
    // Forget the bindings and rest values (a new controller, another object).
    void Clear();

private:
    enum class Target { Position, Rotation, Scale };
    struct Channel {
        std::weak_ptr<Object> owner;  // the transform's, to tell whether it is still there
        Transform* transform = nullptr;
        Target target = Target::Position;
        Vec4 rest{0};
        Vec4 sum{0};  // the running blend of this frame
        float weight = 0;
    };
    struct Binding {
        std::weak_ptr<Object> owner;  // the clip's
        const AnimationClip* clip = nullptr;
        std::vector<int> channels;  // per curve; -1 while its path names nothing
    };
    int ChannelFor(Transform& root, const TransformCurve& curve);
    static Transform* Live(const Channel& c);

    std::vector<Channel> channels_;
    std::vector<Binding> bindings_;
};

}  // namespace arbook
