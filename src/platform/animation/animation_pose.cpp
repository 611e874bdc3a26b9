/*
 * Blends clip samples into transforms in two phases: Add is called once per playing clip and
 * gathers weighted samples in channels, then Apply writes each channel and empties it for the next
 * frame. A channel is one transform and property shared by all clips that move it. A binding
 * remembers which channel each curve of a clip feeds, so paths are not searched again while they
 * resolve.
 */
#include "platform/animation/animation_pose.h"

namespace arbook {

Transform* AnimationPose::Live(const Channel& c) {
    const auto owner = c.owner.lock();
    // The raw pointer may be used only while the owner is locked successfully. IsAlive then also
    // rules out a destroyed object whose memory is still held.
    return owner && c.transform->IsAlive() ? c.transform : nullptr;
}

int AnimationPose::ChannelFor(Transform& root, const TransformCurve& curve) {
    Transform* t = curve.path.empty() ? &root : root.Find(curve.path);
    if (!t) return -1;
    const Target target = curve.IsRotation() ? Target::Rotation
                          : curve.property == CurveProperty::Scale ? Target::Scale
                                                                   : Target::Position;
    // The Live test keeps a new transform at a dead one's address from inheriting its channel and
    // rest value.
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].transform == t && channels_[i].target == target && Live(channels_[i])) return static_cast<int>(i);
    Channel c;
    c.owner = t->shared_from_this();
    c.transform = t;
    c.target = target;
    // The rest value is captured before this channel's first write, so it is not yet touched by
    // the blend.
    c.rest = target == Target::Rotation ? AsVec4(t->localRotation())
             : target == Target::Scale  ? Vec4(t->localScale(), 0)
                                        : Vec4(t->localPosition(), 0);
    channels_.push_back(c);
    return static_cast<int>(channels_.size() - 1);
}

void AnimationPose::Add(Transform& root, const Ref<AnimationClip>& ref, double time, float weight) {
    if (!ref || weight <= 0 || ref->curves.empty()) return;
    const AnimationClip& clip = *ref;
    // A clip freed since it was bound may share its address with a new one: forget those first.
    std::erase_if(bindings_, [](const Binding& b) { return b.owner.expired(); });
    Binding* binding = nullptr;
    for (auto& b : bindings_)
        if (b.clip == &clip) binding = &b;
    if (!binding) {
        bindings_.push_back({ref.Owner(), &clip, std::vector<int>(clip.curves.size(), -1)});
        binding = &bindings_.back();
        for (std::size_t i = 0; i < clip.curves.size(); ++i) binding->channels[i] = ChannelFor(root, clip.curves[i]);
    }
    for (std::size_t i = 0; i < clip.curves.size(); ++i) {
        int& index = binding->channels[i];
        if (index < 0 || !Live(channels_[static_cast<std::size_t>(index)])) index = ChannelFor(root, clip.curves[i]);
        if (index < 0) continue;
        Channel& c = channels_[static_cast<std::size_t>(index)];
        const TransformCurve& curve = clip.curves[i];
        // A running weighted average: each sample pulls the blend by its share of the weight so far.
        const float share = weight / (c.weight + weight);
        if (c.target == Target::Rotation) {
            const Quat q = curve.SampleRotation(time);
            // The first sample is taken whole, because the cleared sum is all zeros and no valid
            // rotation to slerp from.
            c.sum = c.weight > 0 ? AsVec4(math::Slerp(AsQuat(c.sum), q, share)) : AsVec4(q);
        } else {
            // With 0 at weight 0.25 already in, a sample of 8 at weight 0.75 has a share of 0.75
            // and moves the blend to 6.
            const Vec4 v(curve.SampleVector(time), 0);
            c.sum = c.weight > 0 ? glm::mix(c.sum, v, share) : v;
        }
        c.weight += weight;
    }
}

void AnimationPose::Apply() {
    for (auto& c : channels_) {
        Transform* live = Live(c);
        if (!live) continue;
        // Below 1 the rest value fills the gap: at weight 0.25, a rest of 4 and a blend of 8 give
        // 5. Sums above 1 are capped so the result does not overshoot the blend.
        const float w = std::min(c.weight, 1.0f);
        Transform& t = *live;
        if (c.target == Target::Rotation) t.SetLocalRotation(w > 0 ? math::Slerp(AsQuat(c.rest), AsQuat(c.sum), w) : AsQuat(c.rest));
        else {
            const Vec3 v = w > 0 ? Vec3(glm::mix(c.rest, c.sum, w)) : Vec3(c.rest);
            if (c.target == Target::Scale) t.SetLocalScale(v);
            else t.SetLocalPosition(v);
        }
        c.sum = Vec4(0);
        c.weight = 0;
    }
}

// Both lists go together, since bindings hold indexes into channels_.
void AnimationPose::Clear() {
    channels_.clear();
    bindings_.clear();
}

}  // namespace arbook
