/*
 * Reads a timeline from JSON text, checking its keys, times and names on the way. Parse collects
 * everything in local variables and writes to `out` only once the whole text has been accepted, so
 * a failed read leaves `out` as it was.
 */
#include "platform/timeline/timeline_asset.h"

#include "platform/audio/media_description.h"

namespace arbook {

bool TimelineAsset::Parse(const std::string& text, const std::string& file, TimelineAsset& out, std::string& error) {
    double duration = 0;
    std::vector<TimelineEvent> events;
    bool ok = media::ReadDescription(text, file, [&](const nlohmann::json& root, const ReadContext& ctx) {
        media::OnlyKeys(root, ctx, {"format", "duration", "events"});
        media::ReadKey(root, ctx, "duration", duration, true);
        // Has to come before the events are read, because each event's time is checked against
        // this duration.
        if (duration < 0) ctx.At("duration").Fail("a duration in seconds, 0 or more", root["duration"]);
        media::ForEachListed(root, ctx, "events", "a list of events", "an event {\"time\", \"name\"}",
                             [&](const nlohmann::json& e, const ReadContext& at) {
            media::OnlyKeys(e, at, {"time", "name"});
            TimelineEvent ev;
            media::ReadKey(e, at, "time", ev.time, true);
            media::ReadKey(e, at, "name", ev.name, true);
            if (ev.time < 0 || ev.time > duration)
                at.At("time").Fail("a time from 0 to the duration " + std::to_string(duration), e["time"]);
            if (ev.name.empty()) at.At("name").FailText("an event needs a name");
            events.push_back(std::move(ev));
        });
    }, error);
    if (!ok) return false;
    // The file may list events in any order, but TimelinePlayer walks them with one forward index
    // and stops at the first that is still ahead, so unsorted events would fire late.
    media::SortByTime(events);
    out.duration = duration;
    out.events = std::move(events);
    return true;
}

std::shared_ptr<TimelineAsset> TimelineAsset::Load(const std::string& path, std::string& error) {
    return media::LoadNamed<TimelineAsset>(path, "timelines", "a timeline", error);
}

}  // namespace arbook
