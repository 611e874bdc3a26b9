#pragma once
// A timeline asset: a length and named events at times. Scene data names it {"asset": "timelines/NAME"},
// the file content/timelines/NAME.json:
//   {"format": 1, "duration": 30, "events": [{"time": 4.5, "name": "StartDrip"}, ...]}
// An event names a signal, not a scene object: the TimelinePlayer in the scene binds each name to the
// methods it calls (its "bindings" field), so one asset serves any scene.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/asset.h"

namespace arbook {

struct TimelineEvent {
    double time = 0;
    std::string name;
};

class TimelineAsset : public Asset {
public:
    double duration = 0;
    std::vector<TimelineEvent> events;  // in time order (file order among equal times)

    // Read a timeline file's text; false with "file:line: ..." on a bad one.
    static bool Parse(const std::string& text, const std::string& file, TimelineAsset& out, std::string& error);
    // The loader of "timelines/NAME" assets.
    static std::shared_ptr<TimelineAsset> Load(const std::string& path, std::string& error);
};

}  // namespace arbook
