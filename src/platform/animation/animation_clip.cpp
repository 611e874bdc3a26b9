/*
 * Reads clip descriptions and delivers clip events to components. Parse fills and checks a local
 * clip, sorts its events and hands them over; Load adds the name that playing by name relies on.
 * SendAnimationEvent is the shared last step for Animation and Animator, calling an event's method
 * through the registry.
 */
#include "platform/animation/animation_clip.h"

#include "platform/audio/media_description.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace arbook {

bool AnimationClip::Parse(const std::string& text, const std::string& file, AnimationClip& out, std::string& error) {
    AnimationClip clip;
    bool ok = media::ReadDescription(text, file, [&](const nlohmann::json& root, const ReadContext& ctx) {
        media::OnlyKeys(root, ctx, {"format", "length", "loop", "events"});
        // The length must be read before the events, because each event's time is checked against
        // it.
        media::ReadKey(root, ctx, "length", clip.length, true);
        if (clip.length < 0) ctx.At("length").Fail("a length in seconds, 0 or more", root["length"]);
        media::ReadKey(root, ctx, "loop", clip.loop);
        media::ForEachListed(root, ctx, "events", "a list of events", "an event {\"time\", \"method\", \"arg\"}",
                             [&](const nlohmann::json& e, const ReadContext& at) {
            media::OnlyKeys(e, at, {"time", "method", "arg"});
            AnimationEvent ev;
            media::ReadKey(e, at, "time", ev.time, true);
            media::ReadKey(e, at, "method", ev.method, true);
            if (ev.time < 0 || ev.time > clip.length)
                at.At("time").Fail("a time from 0 to the clip's length", e["time"]);
            if (ev.method.empty()) at.At("method").FailText("an event needs a method name");
            if (e.contains("arg")) ev.arg = media::ReadMethodArg(e["arg"], at.At("arg"));
            clip.events.push_back(std::move(ev));
        });
    }, error);
    if (!ok) return false;
    // Players walk the events with one index and stop at the first that is not due, so an early
    // event listed after a later one would fire late.
    media::SortByTime(clip.events);
    // The output is written only after success, so a failed parse leaves it as it was.
    out.length = clip.length;
    out.loop = clip.loop;
    out.events = std::move(clip.events);
    return true;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& path, std::string& error) {
    auto clip = media::LoadNamed<AnimationClip>(path, "animations", "an animation clip", error);
    if (!clip) return nullptr;
    // Without a slash, rfind gives npos and adding 1 wraps to 0, which keeps the whole path;
    // "animations/launch.json" becomes "launch".
    std::string name = path.substr(path.rfind('/') + 1);
    if (name.ends_with(".json")) name.resize(name.size() - 5);
    clip->name = name;
    return clip;
}

bool SendAnimationEvent(GameObject& target, const AnimationEvent& event, const std::string& clipName) {
    // Receivers are gathered before any call, since a called method may add or remove components
    // during the walk; each reference is tested again before its own call.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target.components()) {
        if (!c->IsAlive()) continue;
        const TypeInfo* type = Registry::Get().TypeOf(*c);
        if (type && type->FindMethod(event.method)) receivers.emplace_back(c.get());
    }
    if (receivers.empty()) {
        Log::Warning("Animation event \"" + event.method + "\" of clip \"" + clipName + "\" has no receiver on \"" +
                     target.name + "\"");
        return false;
    }
    for (auto& r : receivers)
        if (r) Registry::Get().Call(*r, event.method, event.arg);
    return true;
}

}  // namespace arbook
