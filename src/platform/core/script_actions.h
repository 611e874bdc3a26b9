#pragma once
// Timed input for `arbook play --script FILE`: each action is {"at": seconds, "do": "kind", ...}.
// Subsystems add their own kinds (pages, gaze, taps, ...) next to the core ones (call, activate,
// deactivate, set, load). A kind checks its action when the script is read, so a bad script is refused
// before anything runs, and runs it when its time comes.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace arbook {

struct ScriptActionKind {
    std::string name;
    std::string help;  // one line for the docs and the error text
    // Check an action; false with the reason. Runs when the script is read.
    std::function<bool(const nlohmann::json& action, std::string& error)> check;
    // Carry it out; false with the reason (logged as an error, the run goes on).
    std::function<bool(const nlohmann::json& action, std::string& error)> run;
    // The members an action of this kind may have besides "at" and "do": the names its help quotes.
    // Any other member is refused when the script is read (as unknown keys of scene files are).
    std::vector<std::string> Members() const;
};

class ScriptActions {
public:
    static void Register(ScriptActionKind kind);
    static const ScriptActionKind* Find(const std::string& name);
    static std::vector<std::string> Names();
};

// The core kinds: call, activate, deactivate, set, load, pause, resume, log.
void RegisterCoreScriptActions();

// The object a script names: its "Root/Child" path from the scene root, or its scene id; inactive ones too.
class GameObject;
GameObject* FindObjectByPath(const std::string& path);

// Helpers for kinds: read a required member of an action, with a clear error.
bool ScriptString(const nlohmann::json& action, const char* key, std::string& out, std::string& error);
bool ScriptNumber(const nlohmann::json& action, const char* key, float& out, std::string& error);
bool ScriptVec3(const nlohmann::json& action, const char* key, float out[3], std::string& error);
// A point on the screen, [x, y] in pixels from the bottom-left.
bool ScriptVec2(const nlohmann::json& action, const char* key, float out[2], std::string& error);

}  // namespace arbook
