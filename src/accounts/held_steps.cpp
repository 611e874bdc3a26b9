#include "accounts/held_steps.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/atomic_file.h"
#include "platform/core/json_lines.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/write_failures.h"

namespace arbook {
namespace {

constexpr const char* kFields[] = {"ParentId", "ChildId", "AppId", "Experiment", "Step"};

std::string* FieldOf(HeldStep& s, int i) {
    std::string* fields[] = {&s.parentId, &s.childId, &s.appId, &s.experiment, &s.step};
    return fields[i];
}

std::optional<std::vector<HeldStep>>& Memory() {
    static std::optional<std::vector<HeldStep>> steps;
    return steps;
}

std::vector<HeldStep> Read() {
    std::vector<HeldStep> steps;
    const auto file = HeldSteps::File();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return steps;
    nlohmann::json j;
    std::string error;
    auto damaged = [&](const std::string& why) {
        Log::Warning("Held steps: " + file.string() + " is damaged (" + why + "); the steps in it are not recorded");
        return std::vector<HeldStep>{};
    };
    if (!ReadJsonFile(file, j, error)) return damaged(error);
    if (!j.is_object() || !j.contains("steps") || !j["steps"].is_array()) return damaged("no \"steps\" list");
    for (const auto& entry : j["steps"]) {
        HeldStep s;
        for (int i = 0; i < 5; ++i) {
            if (!entry.is_object() || !entry.contains(kFields[i]) || !entry[kFields[i]].is_string())
                return damaged(std::string("a step without text \"") + kFields[i] + "\"");
            *FieldOf(s, i) = entry[kFields[i]].get<std::string>();
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

void Write(const std::vector<HeldStep>& steps) {
    const auto file = HeldSteps::File();
    std::string error, cause;
    if (steps.empty()) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return;
    }
    nlohmann::json list = nlohmann::json::array();
    for (HeldStep s : steps) {
        nlohmann::json entry = nlohmann::json::object();
        for (int i = 0; i < 5; ++i) entry[kFields[i]] = *FieldOf(s, i);
        list.push_back(std::move(entry));
    }
    const std::string text =
        nlohmann::json{{"format", 1}, {"steps", list}}.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!WriteFileAtomically(file, text + "\n", error, nullptr, {}, &cause))
        WriteFailures::Report("Held steps: " + cause, "Held steps: completed steps cannot be kept on this device (" +
                                                          error + "); they are kept until the app closes");
}

}  // namespace

std::filesystem::path HeldSteps::File() { return Paths::Data() / "accounts" / "held-steps.json"; }

const std::vector<HeldStep>& HeldSteps::All() {
    if (!Memory()) Memory() = Read();
    return *Memory();
}

void HeldSteps::Add(const HeldStep& step) {
    All();
    auto& steps = *Memory();
    if (std::find(steps.begin(), steps.end(), step) != steps.end()) return;
    steps.push_back(step);
    Write(steps);
}

void HeldSteps::Remove(const std::vector<HeldStep>& done) {
    All();
    auto& steps = *Memory();
    const auto before = steps.size();
    std::erase_if(steps, [&](const HeldStep& s) { return std::find(done.begin(), done.end(), s) != done.end(); });
    if (steps.size() != before) Write(steps);
}

void HeldSteps::Reset() { Memory().reset(); }

}  // namespace arbook
