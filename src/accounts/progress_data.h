#pragma once
// The plain records of the account store: a child of the parent, the app's experiment list, and a
// child's step progress in this app, with the arithmetic and the JSON text forms they are stored in.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arbook {

// One child of the signed-in parent, as listed on the login screen.
struct ChildData {
    std::string childNickName;
    std::string childDocId;  // the id of the child's "ChildInfo" document
    bool operator==(const ChildData&) const = default;
};

// How many steps make up each experiment, and the whole app.
struct ExperimentList {
    std::map<std::string, std::int32_t> ExperimentTotals;
    std::int32_t TotalExperiments = 0;
    bool operator==(const ExperimentList&) const = default;
};

// The progress of one experiment.
struct Experiment {
    std::int32_t TotalExperiments = 0;            // percentage of its steps completed
    std::vector<std::string> ExperimentViewedList;  // completed step ids, in completion order
    bool operator==(const Experiment&) const = default;
};

// Experiments by name, kept in the order they were added (the text form keeps that order).
class ExperimentMap {
public:
    using Entry = std::pair<std::string, Experiment>;

    Experiment* Find(const std::string& name);
    const Experiment* Find(const std::string& name) const;
    bool Contains(const std::string& name) const { return Find(name) != nullptr; }
    // Adds under a new name, or replaces the experiment of that name in its place.
    Experiment& Set(const std::string& name, Experiment experiment);
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    bool operator==(const ExperimentMap&) const = default;

private:
    std::vector<Entry> entries_;
};

// A child's step progress in this app. Fresh data has no experiments and both counters at 0.
struct ExperimentProgressData {
    ExperimentMap Experiments;
    std::int32_t TotalProgress = 0;      // percentage of all the app's steps completed
    std::int32_t CurrentTotalCount = 0;  // distinct steps completed, over all experiments
    bool operator==(const ExperimentProgressData&) const = default;
};

// count of total as a percentage, in single precision as the stored figures have always been made:
// (float)count / (float)total * 100, truncated toward zero. 29 of 100 gives 29, 1 of 3 gives 33.
// Not clamped to 100. `total` must not be 0. Results beyond the 32-bit range saturate.
std::int32_t Percentage(std::int32_t count, std::int32_t total);

// The compact text form: {"Experiments":{"E":{"TotalExperiments":50,"ExperimentViewedList":["1"]}},
// "TotalProgress":12,"CurrentTotalCount":1}, members in that order, no spaces.
std::string ToJsonText(const ExperimentProgressData& data);
// Reads the text form; none (with the reason) for text that is not JSON of that shape. Missing
// members keep their fresh values and unknown members are ignored; a member of the wrong type, or a
// number that is not a 32-bit integer, makes the text invalid.
std::optional<ExperimentProgressData> ProgressFromJsonText(const std::string& text, std::string* error = nullptr);
// Reads the experiment list resource: {"ExperimentTotals": {"E": 2, ...}, "TotalExperiments": 8},
// with the same rules.
std::optional<ExperimentList> ExperimentListFromJsonText(const std::string& text, std::string* error = nullptr);

}  // namespace arbook
