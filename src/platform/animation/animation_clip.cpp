/*
 * Turns JSON text into an AnimationClip and delivers clip events to components. Load picks a
 * registered source by the path's folder, or else reads a clip file and names the clip after it.
 * Parse checks the whole description through the media helpers, with ReadCurve and ReadNumbers
 * handling the curves, and converts keys into the form that sampling uses. SendAnimationEvent is
 * the playback side: it looks up the event's method by name in the type registry and calls it on
 * the components that have it.
 */
#include "platform/animation/animation_clip.h"

#include <cmath>
#include <limits>

#include "platform/audio/media_description.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace arbook {

namespace {

// The list is built on first use, so AddSource works even when called during static
// initialisation.
std::vector<std::pair<std::string, AnimationClip::Source>>& Sources() {
    static std::vector<std::pair<std::string, AnimationClip::Source>> sources;
    return sources;
}

// A key's value or tangent: `count` finite numbers.
Vec4 ReadNumbers(const nlohmann::json& v, const ReadContext& ctx, std::size_t count, const std::string& shape) {
    // The loop below indexes v up to count, so the size must be settled here. Components past
    // count stay 0.
    if (!v.is_array() || v.size() != count) ctx.Fail(shape, v);
    Vec4 out(0, 0, 0, 0);
    for (std::size_t i = 0; i < count; ++i) {
        // Finite and within a float: a value past it would turn the transforms it moves into infinities.
        if (!v[i].is_number() || !(std::abs(v[i].get<double>()) <= std::numeric_limits<float>::max())) ctx.Fail(shape, v);
        out[static_cast<int>(i)] = v[i].get<float>();
    }
    return out;
}

// Property and interpolation are read before the keys because they decide how many numbers a key
// holds and whether it may carry tangents.
void ReadCurve(const nlohmann::json& c, const ReadContext& at, double length, TransformCurve& curve) {
    media::OnlyKeys(c, at, {"path", "property", "interpolation", "keys"});
    media::ReadKey(c, at, "path", curve.path);
    std::string property, interpolation = "linear";
    media::ReadKey(c, at, "property", property, true);
    if (property == "position") curve.property = CurveProperty::Position;
    else if (property == "rotation") curve.property = CurveProperty::Rotation;
    else if (property == "eulerAngles") curve.property = CurveProperty::EulerAngles;
    else if (property == "scale") curve.property = CurveProperty::Scale;
    else at.At("property").Fail("\"position\", \"rotation\", \"eulerAngles\" or \"scale\"", c["property"]);
    media::ReadKey(c, at, "interpolation", interpolation);
    if (interpolation == "step") curve.interpolation = CurveInterpolation::Step;
    else if (interpolation == "linear") curve.interpolation = CurveInterpolation::Linear;
    else if (interpolation == "cubic") curve.interpolation = CurveInterpolation::Cubic;
    else at.At("interpolation").Fail("\"step\", \"linear\" or \"cubic\"", c["interpolation"]);
    // Unlike the clip's events and curves, a curve's keys may be neither absent nor empty.
    if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty())
        at.At("keys").Fail("a list of one or more keys", c.contains("keys") ? c["keys"] : nlohmann::json());
    const bool rotation = curve.property == CurveProperty::Rotation;
    const bool cubic = curve.interpolation == CurveInterpolation::Cubic;
    media::ForEachListed(c, at, "keys", "a list of keys", "a key {\"time\", \"value\"}",
                         [&](const nlohmann::json& k, const ReadContext& kat) {
        media::OnlyKeys(k, kat, {"time", "value", "inTangent", "outTangent"});
        double time = 0;
        media::ReadKey(k, kat, "time", time, true);
        // The small tolerance accepts a last key whose time exceeds the length by rounding alone.
        if (time < 0 || time > length + 1e-9) kat.At("time").Fail("a time from 0 to the clip's length", k["time"]);
        if (!curve.times.empty() && time <= curve.times.back())
            kat.At("time").Fail("a time after the previous key's", k["time"]);
        if (!k.contains("value")) kat.FailText("needs \"value\"");
        const nlohmann::json& v = k["value"];
        Vec4 value;
        // Four numbers are taken as a quaternion and scaled to unit length, so [0, 0, 0, 2] is
        // stored as [0, 0, 0, 1]. One near zero has no direction to scale and is refused first.
        if (rotation && v.is_array() && v.size() == 4) {
            value = ReadNumbers(v, kat.At("value"), 4, "a quaternion [x, y, z, w]");
            if (glm::length(value) < 1e-6f) kat.At("value").Fail("a quaternion that is not zero", v);
            value = glm::normalize(value);
        } else if (rotation) {
            // Euler degrees become a quaternion at load, so a rotation curve holds one kind of
            // value even if its keys mix both forms. An eulerAngles curve takes the branch below
            // and keeps its three numbers.
            value = AsVec4(math::Euler(Vec3(ReadNumbers(v, kat.At("value"), 3, "Euler angles [x, y, z] or a quaternion [x, y, z, w]"))));
        } else {
            value = ReadNumbers(v, kat.At("value"), 3, "3 numbers [x, y, z]");
        }
        // Tangents follow the stored value, not the written one: a rotation key given as three
        // Euler angles still needs four numbers per tangent.
        const std::size_t n = rotation ? 4 : 3;
        const std::string shape = std::to_string(n) + " numbers per second";
        Vec4 in(0), out(0);
        for (const char* key : {"inTangent", "outTangent"}) {
            if (!k.contains(key)) continue;
            if (!cubic) kat.At(key).FailText("tangents are for cubic curves");
            (key[0] == 'i' ? in : out) = ReadNumbers(k[key], kat.At(key), n, shape);
        }
        curve.times.push_back(static_cast<float>(time));
        curve.values.push_back(value);
        // The tangent lists stay empty for other interpolations. For cubic curves they grow with
        // times and values, a missing tangent counting as 0, so one index serves all four lists.
        if (cubic) {
            curve.inTangents.push_back(in);
            curve.outTangents.push_back(out);
        }
    });
    curve.AlignRotations();
}

}  // namespace

// The folder is given without its trailing slash, which Load adds. Registering a folder again
// replaces its source, so no stale one is left to match first.
void AnimationClip::AddSource(const std::string& folder, Source source) {
    for (auto& s : Sources())
        if (s.first == folder) {
            s.second = std::move(source);
            return;
        }
    Sources().emplace_back(folder, std::move(source));
}

bool AnimationClip::Parse(const std::string& text, const std::string& file, AnimationClip& out, std::string& error) {
    // Everything is read into a local clip, so a failed parse leaves out as it was. On success its
    // name and path are also left alone, as Load sets the name itself.
    AnimationClip clip;
    bool ok = media::ReadDescription(text, file, [&](const nlohmann::json& root, const ReadContext& ctx) {
        media::OnlyKeys(root, ctx, {"format", "length", "loop", "curves", "events"});
        // Length comes first because event and key times are checked against it.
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
        media::ForEachListed(root, ctx, "curves", "a list of curves", "a curve {\"path\", \"property\", \"keys\"}",
                             [&](const nlohmann::json& c, const ReadContext& at) {
            TransformCurve curve;
            ReadCurve(c, at, clip.length, curve);
            clip.curves.push_back(std::move(curve));
        });
    }, error);
    if (!ok) return false;
    // The file may list events in any order, but playback walks them with a single rising index
    // and would fire an early one late if they were unsorted.
    media::SortByTime(clip.events);
    out.length = clip.length;
    out.loop = clip.loop;
    out.events = std::move(clip.events);
    out.curves = std::move(clip.curves);
    return true;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& path, std::string& error) {
    // The slash is part of the match: with a source for "models", "models/Fox/Run" goes to it and
    // "models2/Run" does not.
    for (const auto& [folder, source] : Sources())
        if (path.rfind(folder + "/", 0) == 0) {
            auto clip = source(path, error);
            if (clip) clip->path = path;
            return clip;
        }
    auto clip = media::LoadNamed<AnimationClip>(path, "animations", "an animation clip", error);
    if (!clip) return nullptr;
    // "animations/page/Wave.json" gives "Wave". Without a slash rfind returns npos, and adding 1
    // wraps to 0, so the whole path is kept.
    std::string name = path.substr(path.rfind('/') + 1);
    if (name.ends_with(".json")) name.resize(name.size() - 5);
    clip->name = name;
    return clip;
}

bool SendAnimationEvent(GameObject& target, const AnimationEvent& event, const std::string& clipName) {
    // Receivers are gathered before any is called, since a called method may add or remove
    // components and disturb a loop over the live list.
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
    // Each reference is tested just before its call because an earlier receiver may have destroyed
    // that component.
    for (auto& r : receivers)
        if (r) Registry::Get().Call(*r, event.method, event.arg);
    return true;
}

}  // namespace arbook
