/*
 * Makes timelines usable from scene data: converts event bindings to and from JSON, describes the
 * player and its enums to the registry, and hooks the asset loader and the per-frame service into
 * the engine.
 */
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/timeline/register_types.h"
#include "platform/timeline/timeline_player.h"
#include "platform/timeline/timeline_service.h"

namespace arbook {

// Bindings in scene data: an object from event name to an event list.
template <>
struct FieldCodec<TimelineBindings> {
    static std::string TypeName() { return "bindings {\"eventName\": [{\"object\", \"component\", \"method\"}]}"; }
    static void Read(TimelineBindings& m, const nlohmann::json& v, const ReadContext& ctx) {
        if (!v.is_object()) ctx.Fail(TypeName(), v);
        // Clearing first makes the scene data replace earlier bindings instead of merging with
        // them.
        m.events.clear();
        for (auto& [name, calls] : v.items()) FieldCodec<EventList>::Read(m.events[name], calls, ctx.At(name));
    }
    static nlohmann::json Write(const TimelineBindings& m, WriteContext& ctx) {
        // Starts as an empty object because a default json value is null, which would not pass the
        // is_object test in Read. Names with no bindings are left out, such as one that On()
        // merely created.
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [name, calls] : m.events)
            if (!calls.bindings.empty()) out[name] = FieldCodec<EventList>::Write(calls, ctx);
        return out;
    }
};
template <>
struct HoldsRefs<TimelineBindings> : std::true_type {};

void RegisterTimelineTypes(Registry& registry) {
    // The numbers must match the order of the enumerators in timeline_player.h, so adding one in
    // the middle there means renumbering here.
    registry.Enum<PlayState>({{"Stopped", 0}, {"Paused", 1}, {"Playing", 2}});
    registry.Enum<TimelineWrap>({{"None", 0}, {"Loop", 1}});
    // playableAsset is registered with its setter, so assigning another asset through it stops
    // what plays. Play needs the cast because its name alone is ambiguous between the two
    // overloads.
    registry.Class<TimelinePlayer, Behaviour>("TimelinePlayer")
        .Property("playableAsset", &TimelinePlayer::playableAsset, &TimelinePlayer::SetPlayableAsset)
        .Field("bindings", &TimelinePlayer::bindings)
        .Field("wrapMode", &TimelinePlayer::wrapMode)
        .Field("playOnAwake", &TimelinePlayer::playOnAwake)
        .Field("stopped", &TimelinePlayer::stopped)
        .Method("Play", static_cast<void (TimelinePlayer::*)()>(&TimelinePlayer::Play))
        .Method("Pause", &TimelinePlayer::Pause)
        .Method("Resume", &TimelinePlayer::Resume)
        .Method("Stop", &TimelinePlayer::Stop);
    AssetDatabase::RegisterLoader<TimelineAsset>(&TimelineAsset::Load);
    Engine::Get().AddService(&TimelineService::Get(), ServiceOrder::kTimeline);
}

void ResetTimelineStatics() { TimelineService::Get().Reset(); }

}  // namespace arbook
