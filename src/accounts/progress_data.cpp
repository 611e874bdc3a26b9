#include "accounts/progress_data.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace arbook {

namespace {

using Json = nlohmann::ordered_json;

struct Invalid {
    std::string why;
};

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
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

Json ParseObject(const std::string& text) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) throw Invalid{"not valid JSON"};
    if (!j.is_object()) throw Invalid{"not a JSON object"};
    return j;
}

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

Experiment* ExperimentMap::Find(const std::string& name) {
    for (auto& [n, e] : entries_)
        if (n == name) return &e;
    return nullptr;
}

const Experiment* ExperimentMap::Find(const std::string& name) const {
    return const_cast<ExperimentMap*>(this)->Find(name);
}

Experiment& ExperimentMap::Set(const std::string& name, Experiment experiment) {
    if (Experiment* e = Find(name)) return *e = std::move(experiment);
    entries_.emplace_back(name, std::move(experiment));
    return entries_.back().second;
}

std::int32_t Percentage(std::int32_t count, std::int32_t total) {
    // Two separate single-precision operations; each result is rounded to float before the next.
    const float ratio = static_cast<float>(count) / static_cast<float>(total);
    const float percent = ratio * 100.0f;
    if (std::isnan(percent)) return 0;
    if (percent >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (percent <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(percent);
}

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

std::optional<ExperimentProgressData> ProgressFromJsonText(const std::string& text, std::string* error) {
    return Decode<ExperimentProgressData>(text, error, [](const Json& j) {
        ExperimentProgressData d;
        if (const Json* list = Member(j, "Experiments")) {
            if (!list->is_object()) throw Invalid{"\"Experiments\" must be an object"};
            for (const auto& [name, value] : list->items()) {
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

std::optional<ExperimentList> ExperimentListFromJsonText(const std::string& text, std::string* error) {
    return Decode<ExperimentList>(text, error, [](const Json& j) {
        ExperimentList list;
        if (const Json* totals = Member(j, "ExperimentTotals")) {
            if (!totals->is_object()) throw Invalid{"\"ExperimentTotals\" must be an object"};
            for (const auto& [name, value] : totals->items())
                list.ExperimentTotals[name] = ReadInt(value, "\"ExperimentTotals\".\"" + name + "\"");
        }
        if (const Json* t = Member(j, "TotalExperiments")) list.TotalExperiments = ReadInt(*t, "\"TotalExperiments\"");
        return list;
    });
}

}  // namespace arbook
