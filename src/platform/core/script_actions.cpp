/*
 * Keeps a process-wide table of script action kinds and fills it with the core ones. Each kind
 * pairs a check, which looks only at the JSON's shape, with a run step that resolves objects and
 * components in the live scene, so an action can name an object that an earlier action brought in.
 * The run steps go through shared helpers that turn a path into an object, then a component, then
 * a method argument, and stop at the first failure with its reason in the error string. Several
 * run steps read members without testing them again, so the check must have passed first.
 */
#include "platform/core/script_actions.h"

#include <map>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_data.h"

namespace arbook {
namespace {

// The table is created on first use, so a kind can be registered from another file's static
// initializer. Entries are never erased, and map nodes don't move, so pointers handed out by Find
// stay valid as more kinds are added.
std::map<std::string, ScriptActionKind>& Kinds() {
    static std::map<std::string, ScriptActionKind> kinds;
    return kinds;
}

bool ObjectOf(const nlohmann::json& a, GameObject*& go, std::string& error) {
    std::string path;
    if (!ScriptString(a, "object", path, error)) return false;
    go = FindObjectByPath(path);
    if (!go) error = "no object \"" + path + "\"";
    return go != nullptr;
}

bool ComponentOf(const nlohmann::json& a, Component*& c, std::string& error) {
    GameObject* go = nullptr;
    if (!ObjectOf(a, go, error)) return false;
    std::string type;
    if (!ScriptString(a, "component", type, error)) return false;
    c = Registry::Get().FindComponent(*go, type);
    if (!c) error = "object \"" + go->Path() + "\" has no " + type;
    return c != nullptr;
}

// A missing or null "arg" counts as success and leaves the caller's default MethodArg in place.
bool ArgOf(const nlohmann::json& a, MethodArg& arg, std::string& error) {
    if (!a.contains("arg") || a["arg"].is_null()) return true;
    const auto& v = a["arg"];
    // Integers are tested before numbers in general because is_number() is also true for them: 3
    // becomes an int, while 3.0 becomes a float.
    if (v.is_boolean()) arg = v.get<bool>();
    else if (v.is_number_integer()) arg = v.get<int>();
    else if (v.is_number()) arg = v.get<float>();
    else if (v.is_string()) arg = v.get<std::string>();
    else if (v.is_object() && v.contains("ref") && v["ref"].is_string()) {
        GameObject* go = FindObjectByPath(v["ref"].get<std::string>());
        if (!go) {
            error = "no object \"" + v["ref"].get<std::string>() + "\"";
            return false;
        }
        arg = Ref<Object>(go);
    } else {
        error = "\"arg\" must be a bool, number, text or {\"ref\": \"object\"}";
        return false;
    }
    return true;
}

// Tests presence only, so a member holding null passes; callers test the types they need. The
// error names the first missing key in list order.
bool NeedKeys(const nlohmann::json& a, std::initializer_list<const char*> keys, std::string& error) {
    for (const char* k : keys)
        if (!a.contains(k)) {
            error = std::string("needs \"") + k + "\"";
            return false;
        }
    return true;
}

}  // namespace

// Roots are searched in the engine's order and the first one with a match ends the search, so when
// objects in two roots share a path, the earlier root's wins. Returns null when nothing matches.
GameObject* FindObjectByPath(const std::string& path) {
    for (GameObject* root : Engine::Get().Roots()) {
        GameObject* found = nullptr;
        root->VisitTree(true, [&](const GameObject& g) {
            // The visitor receives const references; the cast gives callers an object they can
            // change.
            if (g.Path() == path || g.sceneId == path) found = const_cast<GameObject*>(&g);
            return !found;
        });
        if (found) return found;
    }
    return nullptr;
}

// Takes the text between each pair of double quotes in the help, so rewording a help string
// changes which members a script may use. The help of "set" gives object, component, field, value;
// that of "pause" quotes nothing and gives an empty list.
std::vector<std::string> ScriptActionKind::Members() const {
    std::vector<std::string> out;
    for (std::size_t open = help.find('"'); open != std::string::npos;) {
        const std::size_t close = help.find('"', open + 1);
        if (close == std::string::npos) break;
        out.push_back(help.substr(open + 1, close - open - 1));
        // Searching on from after the closing quote keeps it from being taken as the next opening
        // one.
        open = help.find('"', close + 1);
    }
    return out;
}

void ScriptActions::Register(ScriptActionKind kind) { Kinds()[kind.name] = std::move(kind); }

const ScriptActionKind* ScriptActions::Find(const std::string& name) {
    auto it = Kinds().find(name);
    return it == Kinds().end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptActions::Names() {
    std::vector<std::string> out;
    // The map is ordered, so names come out sorted rather than in order of registration.
    for (auto& [n, _] : Kinds()) out.push_back(n);
    return out;
}

bool ScriptString(const nlohmann::json& action, const char* key, std::string& out, std::string& error) {
    // contains() has to come first: on a const json, operator[] with an absent key is undefined
    // behaviour. On failure "out" keeps its old value.
    if (!action.contains(key) || !action[key].is_string()) {
        error = std::string("needs \"") + key + "\" as text";
        return false;
    }
    out = action[key].get<std::string>();
    return true;
}

bool ScriptNumber(const nlohmann::json& action, const char* key, float& out, std::string& error) {
    if (!action.contains(key) || !action[key].is_number()) {
        error = std::string("needs \"") + key + "\" as a number";
        return false;
    }
    out = action[key].get<float>();
    return true;
}

bool ScriptVec3(const nlohmann::json& action, const char* key, float out[3], std::string& error) {
    const auto* v = action.contains(key) ? &action[key] : nullptr;
    // The size is tested before the elements are indexed, and all three are tested before any is
    // copied, so a failure never leaves "out" half written.
    if (!v || !v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() ||
        !(*v)[2].is_number()) {
        error = std::string("needs \"") + key + "\" as [x, y, z]";
        return false;
    }
    for (int i = 0; i < 3; ++i) out[i] = (*v)[i].get<float>();
    return true;
}

bool ScriptVec2(const nlohmann::json& action, const char* key, float out[2], std::string& error) {
    const auto* v = action.contains(key) ? &action[key] : nullptr;
    if (!v || !v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
        error = std::string("needs \"") + key + "\" as [x, y] in screen pixels";
        return false;
    }
    for (int i = 0; i < 2; ++i) out[i] = (*v)[i].get<float>();
    return true;
}

void RegisterCoreScriptActions() {
    ScriptActions::Register({"call", "call a method: \"object\", \"component\", \"method\", optional \"arg\"",
                             [](const nlohmann::json& a, std::string& e) {
                                 return NeedKeys(a, {"object", "component", "method"}, e) &&
                                        a["object"].is_string() && a["component"].is_string() &&
                                        a["method"].is_string();
                             },
                             [](const nlohmann::json& a, std::string& e) {
                                 Component* c = nullptr;
                                 MethodArg arg;
                                 // The object and component are resolved before the argument, so
                                 // if both are wrong the error is about the former.
                                 if (!ComponentOf(a, c, e) || !ArgOf(a, arg, e)) return false;
                                 return Registry::Get().Call(*c, a["method"].get<std::string>(), arg, &e);
                             }});
    // The lambda captures "on" by value because it runs long after this loop variable is gone.
    for (bool on : {true, false}) {
        ScriptActions::Register({on ? "activate" : "deactivate",
                                 on ? "activate an object: \"object\"" : "deactivate an object: \"object\"",
                                 [](const nlohmann::json& a, std::string& e) {
                                     return NeedKeys(a, {"object"}, e) && a["object"].is_string();
                                 },
                                 [on](const nlohmann::json& a, std::string& e) {
                                     GameObject* go = nullptr;
                                     if (!ObjectOf(a, go, e)) return false;
                                     go->SetActive(on);
                                     return true;
                                 }});
    }
    // The check asks only that "value" is present, whatever its type; whether it suits the field
    // is left to SetField at run time.
    ScriptActions::Register({"set", "set a field: \"object\", \"component\", \"field\", \"value\"",
                             [](const nlohmann::json& a, std::string& e) {
                                 return NeedKeys(a, {"object", "component", "field", "value"}, e) &&
                                        a["field"].is_string();
                             },
                             [](const nlohmann::json& a, std::string& e) {
                                 Component* c = nullptr;
                                 if (!ComponentOf(a, c, e)) return false;
                                 return SceneData::SetField(*c, a["field"].get<std::string>(), a["value"], e);
                             }});
    ScriptActions::Register({"load", "load a scene: \"scene\"",
                             [](const nlohmann::json& a, std::string& e) {
                                 std::string s;
                                 return ScriptString(a, "scene", s, e);
                             },
                             [](const nlohmann::json& a, std::string& e) {
                                 // get<std::string>() throws on a member that isn't text, so this
                                 // relies on the check above having accepted "scene".
                                 if (Engine::Get().LoadScene(a["scene"].get<std::string>())) return true;
                                 e = "scene \"" + a["scene"].get<std::string>() + "\" did not load";
                                 return false;
                             }});
    for (bool paused : {true, false}) {
        ScriptActions::Register({paused ? "pause" : "resume",
                                 paused ? "the app goes to the background" : "the app comes back",
                                 [](const nlohmann::json&, std::string&) { return true; },
                                 [paused](const nlohmann::json&, std::string&) {
                                     // One run body serves both kinds: "pause" captured true and
                                     // "resume" captured false.
                                     Engine::Get().SetPaused(paused);
                                     return true;
                                 }});
    }
    ScriptActions::Register({"log", "write a line to the log: \"text\"",
                             [](const nlohmann::json& a, std::string& e) {
                                 std::string s;
                                 return ScriptString(a, "text", s, e);
                             },
                             [](const nlohmann::json& a, std::string&) {
                                 Log::Info(a["text"].get<std::string>());
                                 return true;
                             }});
}

}  // namespace arbook
