/*
 * Converts the child's progress to and from JSON text, reads the experiment list, and works out
 * percentages. Both readers check the text once for a reason to report and then parse it again
 * into a document that keeps the order of its members. A bad value is thrown as Invalid and caught
 * inside the reader, so callers get an empty result and a reason. Progress is refused whole at the
 * first wrong type, while the experiment list passes over some doubtful entries with a warning.
 */
#include "accounts/progress_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/json_lines.h"
#include "platform/core/log.h"
#include "platform/core/text_escape.h"

namespace arbook {

namespace {

using Json = nlohmann::ordered_json;

// Carries the reason from a helper deep in the parse to the reader's own catch; callers do not see
// it.
struct Invalid {
    std::string why;
};

// The parser keeps non-negative and negative integers in different types, so each has its own
// range test. 2147483647 passes, 2147483648 throws, and 5.0 throws too because it is stored as a
// floating-point number.
std::int32_t ReadInt(const Json& v, const std::string& where) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return static_cast<std::int32_t>(u);
        } else {
            auto i = v.get<std::int64_t>();
            if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
                return static_cast<std::int32_t>(i);
        }
        throw Invalid{where + " is beyond the 32-bit range"};
    }
    throw Invalid{where + " must be an integer"};
}

// A member that may be missing or null (then `fresh` stays).
const Json* Member(const Json& object, const char* key) {
    // Uses find because operator[] on a const object requires the key to exist. The returned
    // pointer refers into `object` and is good only while that lives unchanged.
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Parses twice: the first pass supplies the reason for a failure, the second builds the ordered
// value. The second has exceptions turned off, so a failure there shows as a discarded value.
Json ParseObject(const std::string& text) {
    nlohmann::json checked;
    std::string why;
    if (!ParseJsonChecked(text, checked, why)) throw Invalid{"not valid JSON (" + why + ")"};
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) throw Invalid{"not valid JSON"};
    if (!j.is_object()) throw Invalid{"not a JSON object"};
    return j;
}

// Runs `body` on the parsed object and turns a thrown Invalid into an empty result. `error` may be
// null and is written only on failure. Other exceptions pass through.
template <class T, class F>
std::optional<T> Decode(const std::string& text, std::string* error, F body) {
    try {
        return body(ParseObject(text));
    } catch (const Invalid& e) {
        if (error) *error = e.why;
        return std::nullopt;
    }
}

}  // namespace

// Searches from the first entry to the last and gives null for an unknown name.
Experiment* ExperimentMap::Find(const std::string& name) {
    for (auto& [n, e] : entries_)
        if (n == name) return &e;
    return nullptr;
}

const Experiment* ExperimentMap::Find(const std::string& name) const {
    // The cast is sound because the other overload only reads the entries, and the result becomes
    // const again on return.
    return const_cast<ExperimentMap*>(this)->Find(name);
}

// A known name is replaced in its old place and a new one goes to the end, so a name occurs once
// and the order stays stable.
Experiment& ExperimentMap::Set(const std::string& name, Experiment experiment) {
    if (Experiment* e = Find(name)) return *e = std::move(experiment);
    entries_.emplace_back(name, std::move(experiment));
    return entries_.back().second;
}

std::int32_t Percentage(std::int32_t count, std::int32_t total) {
    // Two separate single-precision operations; each result is rounded to float before the next.
    const float ratio = static_cast<float>(count) / static_cast<float>(total);
    // The fraction is cut off, not rounded: 2 of 3 gives 66. Nothing caps the result at 100, so 5
    // of 4 gives 125.
    const float percent = ratio * 100.0f;
    // 0 of 0 is not a number and gives 0, while 1 of 0 is infinite and is caught by the next test.
    if (std::isnan(percent)) return 0;
    // The limits are tested before the cast, because casting a float outside the integer's range
    // is undefined. The bound is 2 to the power of 31, as the largest 32-bit integer has no exact
    // float.
    if (percent >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (percent <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(percent);
}

// Members come out in the order they are set here, and experiments in the order of the map.
// ProgressFromJsonText reads the same member names, so a rename must be made in both.
std::string ToJsonText(const ExperimentProgressData& data) {
    Json experiments = Json::object();
    for (const auto& [name, e] : data.Experiments) {
        Json one = Json::object();
        one["TotalExperiments"] = e.TotalExperiments;
        one["ExperimentViewedList"] = e.ExperimentViewedList;
        experiments[name] = std::move(one);
    }
    Json out = Json::object();
    out["Experiments"] = std::move(experiments);
    out["TotalProgress"] = data.TotalProgress;
    out["CurrentTotalCount"] = data.CurrentTotalCount;
    // Step ids come from scene data; a broken UTF-8 sequence must not stop the save.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A missing or null member keeps the struct's default. Any member of the wrong type rejects the
// whole text, so no half-read progress is returned.
std::optional<ExperimentProgressData> ProgressFromJsonText(const std::string& text, std::string* error) {
    return Decode<ExperimentProgressData>(text, error, [](const Json& j) {
        ExperimentProgressData d;
        if (const Json* list = Member(j, "Experiments")) {
            if (!list->is_object()) throw Invalid{"\"Experiments\" must be an object"};
            for (const auto& [name, value] : list->items()) {
                // Names the exact place in messages, such as "Experiments"."Volcano" for an
                // experiment called Volcano.
                const std::string where = "\"Experiments\".\"" + name + "\"";
                if (!value.is_object()) throw Invalid{where + " must be an object"};
                Experiment e;
                if (const Json* t = Member(value, "TotalExperiments"))
                    e.TotalExperiments = ReadInt(*t, where + ".\"TotalExperiments\"");
                if (const Json* viewed = Member(value, "ExperimentViewedList")) {
                    if (!viewed->is_array()) throw Invalid{where + ".\"ExperimentViewedList\" must be an array"};
                    for (const auto& step : *viewed) {
                        if (!step.is_string()) throw Invalid{where + ".\"ExperimentViewedList\" must hold strings"};
                        e.ExperimentViewedList.push_back(step.get<std::string>());
                    }
                }
                d.Experiments.Set(name, std::move(e));
            }
        }
        if (const Json* t = Member(j, "TotalProgress")) d.TotalProgress = ReadInt(*t, "\"TotalProgress\"");
        if (const Json* c = Member(j, "CurrentTotalCount")) d.CurrentTotalCount = ReadInt(*c, "\"CurrentTotalCount\"");
        return d;
    });
}

// The list is content: what is sound loads, and each doubtful entry is a warning that names it.
std::optional<ExperimentList> ExperimentListFromJsonText(const std::string& text, std::string* error) {
    // Duplicate names are only seen while reading (the parsed object keeps the last one).
    std::vector<std::string> duplicates;
    // One list of names for each object that is open at that moment; the last one belongs to the
    // innermost.
    std::vector<std::vector<std::string>> keys;
    nlohmann::json checked;
    std::string why;
    // A repeated key alone does not stop the load; it is picked up by the second parse and becomes
    // a warning.
    if (!ParseJsonChecked(text, checked, why) && why.find("duplicate key") == std::string::npos) {
        if (error) *error = "not valid JSON (" + why + ")";
        return std::nullopt;
    }
    Json parsed = Json::parse(text, [&](int depth, Json::parse_event_t event, Json& value) {
        // The start of an object adds a list and its end removes it, so back() is the object being
        // read. Keys of the outermost object have depth 1, so depth 2 picks the names directly
        // inside a member such as "ExperimentTotals".
        if (event == Json::parse_event_t::object_start) keys.emplace_back();
        else if (event == Json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        else if (event == Json::parse_event_t::key && depth == 2 && !keys.empty()) {
            const std::string k = value.get<std::string>();
            if (std::find(keys.back().begin(), keys.back().end(), k) != keys.back().end()) duplicates.push_back(k);
            keys.back().push_back(k);
        }
        // Returning true keeps the value; false would drop it from the result.
        return true;
    }, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        if (error) *error = parsed.is_discarded() ? "not valid JSON" : "not a JSON object";
        return std::nullopt;
    }
    auto warn = [](const std::string& what) { Log::Warning("Experiment list: " + EscapeBytes(what)); };
    for (const auto& d : duplicates) warn("experiment \"" + d + "\" is listed twice; the last total is used");
    for (const auto& [key, _] : parsed.items())
        if (key != "ExperimentTotals" && key != "TotalExperiments")
            warn("unknown member \"" + key + "\" (known: \"ExperimentTotals\", \"TotalExperiments\")");
    try {
        ExperimentList list;
        // Held in 64 bits, so that adding many 32-bit totals does not overflow.
        std::int64_t sum = 0;
        if (const Json* totals = Member(parsed, "ExperimentTotals")) {
            if (!totals->is_object()) throw Invalid{"\"ExperimentTotals\" must be an object"};
            for (const auto& [name, value] : totals->items()) {
                // A total that is null or not an integer throws and rejects the whole list, unlike
                // a negative one, which only loses its own entry.
                const std::int32_t total = ReadInt(value, "\"ExperimentTotals\".\"" + name + "\"");
                // An experiment left out here is unknown later, so ParentData refuses its steps. A
                // total of 0 is kept in the list, but its steps are refused as well.
                if (total < 0) {
                    warn("experiment \"" + name + "\" has a negative total " + std::to_string(total) + "; left out");
                    continue;
                }
                list.ExperimentTotals[name] = total;
                sum += total;
            }
        }
        if (const Json* t = Member(parsed, "TotalExperiments")) {
            list.TotalExperiments = ReadInt(*t, "\"TotalExperiments\"");
            if (list.TotalExperiments < 0) throw Invalid{"\"TotalExperiments\" is negative"};
            // Only a warning: totals of 4 and 6 with a "TotalExperiments" of 8 still load, and
            // finishing all 10 steps would then give 125 percent.
            if (list.TotalExperiments < sum)
                warn("\"TotalExperiments\" " + std::to_string(list.TotalExperiments) +
                     " is below the sum of the experiments' totals, " + std::to_string(sum));
        }
        return list;
    } catch (const Invalid& e) {
        if (error) *error = e.why;
        return std::nullopt;
    }
}

}  // namespace arbook
