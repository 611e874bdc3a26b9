/*
 * Stands in for the user's side of permission requests. Request records the names asked for and
 * settles each through Ask, from the decided status if there is one and otherwise from a prepared
 * answer. Scripts prepare these with the "permission" action. Everything is kept in one static
 * state, which Reset clears.
 */
#include "platform/device/permissions.h"

#include <map>

#include "platform/core/registry.h"
#include "platform/core/script_actions.h"

namespace arbook {
namespace {

struct PermissionState {
    // Holds decided permissions; a name that is missing counts as ShouldAsk.
    std::map<std::string, PermissionStatus> status;
    // What the user will say when asked; a name that is missing counts as a yes.
    std::map<std::string, bool> answers;
    // One entry for each call of Request, with the names in the order given.
    std::vector<std::vector<std::string>> requests;
};

PermissionState& State() {
    static PermissionState state;
    return state;
}

PermissionStatus StatusOf(const std::string& name) {
    auto it = State().status.find(name);
    return it == State().status.end() ? PermissionStatus::ShouldAsk : it->second;
}

// A decided status wins over a prepared answer: a permission that is Denied stays refused even if
// its answer is true. The answer matters only while the status is ShouldAsk, and a yes is then
// stored as Granted.
PermissionResult Ask(const std::string& name) {
    switch (StatusOf(name)) {
        case PermissionStatus::Granted: return PermissionResult::Granted;
        case PermissionStatus::Denied: return PermissionResult::Denied;
        case PermissionStatus::ShouldAsk: break;
    }
    auto it = State().answers.find(name);
    const bool granted = it == State().answers.end() || it->second;
    // A refusal leaves the permission undecided: the user may be asked again.
    if (granted) State().status[name] = PermissionStatus::Granted;
    return granted ? PermissionResult::Granted : PermissionResult::Denied;
}

}  // namespace

std::vector<PermissionResult> Permissions::Request(const std::vector<std::string>& names) {
    // Recorded before any name is settled, so names already granted or denied show up in
    // Requests() as well.
    State().requests.push_back(names);
    std::vector<PermissionResult> results;
    results.reserve(names.size());
    for (const auto& name : names) results.push_back(Ask(name));
    return results;
}

// The list form gives one result per name, so element 0 exists.
PermissionResult Permissions::Request(const std::string& name) { return Request(std::vector<std::string>{name})[0]; }

PermissionStatus Permissions::Check(const std::string& name) { return StatusOf(name); }

void Permissions::SetAnswer(const std::string& name, bool granted) {
    State().answers[name] = granted;
    // A refusal takes back an earlier grant, so the next request reads the new answer. A Denied
    // status is left alone in either case.
    if (!granted && StatusOf(name) == PermissionStatus::Granted) State().status.erase(name);
}

void Permissions::SetStatus(const std::string& name, PermissionStatus status) {
    // Undecided is stored as no entry, which StatusOf reads as ShouldAsk.
    if (status == PermissionStatus::ShouldAsk) State().status.erase(name);
    else State().status[name] = status;
}

const std::vector<std::vector<std::string>>& Permissions::Requests() { return State().requests; }

void Permissions::Reset() { State() = PermissionState{}; }

// Adds the "permission" script action. The run function holds its own copy of `check`, since it is
// called after this function has returned.
void RegisterPermissionTypes(Registry&) {
    auto check = [](const nlohmann::json& a, std::string& e) {
        std::string name;
        if (!ScriptString(a, "name", name, e)) return false;
        if (name.empty()) {
            e = "\"name\" is empty";
            return false;
        }
        if (!a.contains("granted") || !a["granted"].is_boolean()) {
            e = "needs \"granted\" as true or false";
            return false;
        }
        // The order of the tests matters: for_good is read as a bool only once it is known to be
        // one. With "granted" true, "for_good" may still be given as false.
        if (a.contains("for_good") && (!a["for_good"].is_boolean() || (a["for_good"].get<bool>() && a["granted"].get<bool>()))) {
            e = "\"for_good\" is true or false, and only a refusal can be for good";
            return false;
        }
        return true;
    };
    ScriptActions::Register({"permission",
                             "how the user answers a permission request: \"name\" (e.g. android.permission.CAMERA), "
                             "\"granted\" true or false, optional \"for_good\" (a refusal never asked again)",
                             check, [check](const nlohmann::json& a, std::string& e) {
                                 if (!check(a, e)) return false;
                                 const std::string name = a["name"].get<std::string>();
                                 Permissions::SetAnswer(name, a["granted"].get<bool>());
                                 // Denied ends the asking: a later "granted" true changes the
                                 // answer but not this status, which stays until SetStatus or
                                 // Reset.
                                 if (a.value("for_good", false)) Permissions::SetStatus(name, PermissionStatus::Denied);
                                 return true;
                             }});
}

void ResetPermissionStatics() { Permissions::Reset(); }

}  // namespace arbook
