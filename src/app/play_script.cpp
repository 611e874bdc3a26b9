/*
 * Turns a JSON script into one list of actions ordered by game time, then runs them as the clock
 * reaches them. Load reads the text and Parse resets the state before Add checks it, calling
 * itself for each include so that the actions of every file land in the same list. Parse sorts
 * that list once, and RunDue walks it with a cursor that only moves forward. Mistakes in a script
 * stop the load with a file and line, while an action that fails during the run is only logged.
 */
#include "app/play_script.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/json_lines.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/script_actions.h"

namespace arbook::app {

namespace {

// Includes nest this deep at most (a script that includes itself is refused before that).
constexpr std::size_t kIncludeDepth = 8;
// A script and its includes hold this many actions at most (an include counts as one): includes that
// include others many times over would otherwise multiply into millions.
constexpr std::size_t kMaxActions = 100000;
// A script file is this large at most.
constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;

}  // namespace

bool PlayScript::Load(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadInputFile(path, kMaxScriptBytes, text, error)) return false;
    return Parse(text, path, error);
}

// Everything from an earlier parse is dropped first, so one object can load again. After a failure
// the list may hold the actions read before the error, unsorted, and must not be run.
bool PlayScript::Parse(const std::string& text, const std::string& label, std::string& error) {
    file = label;
    actions.clear();
    next = 0;
    start = {};
    read_ = 0;
    std::vector<std::string> including;
    if (!Add(text, label, 0, including, error)) return false;
    // Includes append out of time order: an action at 2 followed by an include at 1 whose own
    // action is at 0.5 gives 2, 1.5. The stable sort makes that 1.5, 2 and keeps actions with
    // equal times in the order they were read.
    std::stable_sort(actions.begin(), actions.end(), [](const auto& x, const auto& y) { return x.at < y.at; });
    return true;
}

// Appends one file's actions, moved later by `shift`. `including` holds the file names from the
// top script down to the one being read; the name is popped only on success, since an error ends
// the whole parse.
bool PlayScript::Add(const std::string& text, const std::string& label, float shift,
                     std::vector<std::string>& including, std::string& error) {
    JsonWithLines doc;
    std::string parseError;
    if (!ParseJsonWithLines(text, doc, parseError)) {
        error = label + ": " + parseError;
        return false;
    }
    auto lineOf = [&](const std::string& pointer) { return doc.lines.Find(pointer); };
    auto fail = [&](const std::string& pointer, const std::string& why) {
        error = label + ":" + std::to_string(lineOf(pointer)) + ": " + why;
        return false;
    };
    const auto& root = doc.root;
    if (!IsFormatVersion(root, 1))
        return fail("", "a script is {\"format\": 1, \"actions\": [...]}");
    for (auto& [key, _] : root.items())
        if (key != "format" && key != "actions" && key != "start")
            return fail("/" + key, "unknown key \"" + key + "\" in a script");
    // The run starts as the top script says; an included script's start is checked but not used.
    if (root.contains("start")) {
        PlayStart own;
        std::string why;
        if (!ParseStart(root["start"], own, why)) return fail("/start", why);
        // The chain is empty only for the top script, because each file adds its name further
        // down; pushing it earlier would lose the top script's start.
        if (including.empty()) start = std::move(own);
    }
    if (!root.contains("actions") || !root["actions"].is_array()) return fail("", "a script needs an \"actions\" list");
    const auto& list = root["actions"];
    including.push_back(std::filesystem::path(label).filename().string());
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string pointer = "/actions/" + std::to_string(i);
        const auto& a = list[i];
        // The count is a member, not a local, so it runs on through nested includes. An include
        // action takes one place itself, and so does each action inside it.
        if (++read_ > kMaxActions)
            return fail(pointer, "the script and its includes hold more than " + std::to_string(kMaxActions) +
                                     " actions");
        if (!a.is_object()) return fail(pointer, "an action is {\"at\": seconds, \"do\": kind, ...}");
        if (!a.contains("at") || !a["at"].is_number() || a["at"].get<double>() < 0)
            return fail(pointer, "an action needs \"at\": seconds of game time (0 or more)");
        if (!a.contains("do") || !a["do"].is_string()) return fail(pointer, "an action needs \"do\": its kind");
        std::string kind = a["do"].get<std::string>();
        // Times in an included file count from its include: an include at 5 holding an action at
        // 1.5 gives 6.5, and deeper includes add up the same way.
        const float at = a["at"].get<float>() + shift;
        if (kind == "include") {
            // Another script of the same folder, by a plain file name: never a path that leads elsewhere.
            for (auto& [member, _] : a.items())
                if (member != "at" && member != "do" && member != "script")
                    return fail(pointer + "/" + member, "unknown member \"" + member + "\" in an \"include\" action "
                                                        "(\"script\": a script in the same folder)");
            if (!a.contains("script") || !a["script"].is_string() || !IsPlainFileName(a["script"].get<std::string>()))
                return fail(pointer, "\"include\" needs \"script\": a plain file name (letters, digits, '-', '_', '.') "
                                     "of a script in the same folder");
            const std::string name = a["script"].get<std::string>();
            // Only the current chain is searched, so a script may be included twice in a row but
            // not from within itself. Bare names are enough to compare, as every include stays in
            // one folder.
            if (std::find(including.begin(), including.end(), name) != including.end())
                return fail(pointer, "\"include\": \"" + name + "\" includes itself");
            // The chain counts the top script too, so at most seven levels of includes fit below
            // it.
            if (including.size() >= kIncludeDepth) return fail(pointer, "\"include\": scripts nest too deep");
            const std::string path = (std::filesystem::path(label).parent_path() / name).string();
            std::string included, why;
            if (!ReadInputFile(path, kMaxScriptBytes, included, why)) return fail(pointer, "\"include\": " + why);
            // The nested call has already put its own file and line in the error, so it is passed
            // on unchanged; a file that cannot be read is reported at the include instead.
            if (!Add(included, path, at, including, error)) return false;
            continue;
        }
        const ScriptActionKind* k = ScriptActions::Find(kind);
        if (!k) {
            std::string known = "include";
            for (const auto& n : ScriptActions::Names()) known += ", " + n;
            return fail(pointer + "/do", "unknown action \"" + kind + "\" (known: " + known + ")");
        }
        const auto members = k->Members();
        for (auto& [member, _] : a.items())
            if (member != "at" && member != "do" && std::find(members.begin(), members.end(), member) == members.end())
                return fail(pointer + "/" + member, "unknown member \"" + member + "\" in a \"" + kind + "\" action (" +
                                                         k->help + ")");
        std::string why;
        // Checked at load, so a bad action late in the script is refused before the first frame
        // rather than in the middle of a run.
        if (k->check && !k->check(a, why)) return fail(pointer, "\"" + kind + "\": " + why);
        actions.push_back({at, kind, a, label, lineOf(pointer)});
    }
    including.pop_back();
    return true;
}

// Runs every action that has come due, several in one call if need be, and relies on the sorted
// order to stop at the first later one. With the slack, an action at 1.0 runs when `now` is
// 0.99995.
void PlayScript::RunDue(float now) {
    // A little slack: game time is a sum of float steps.
    while (next < actions.size() && actions[next].at <= now + 1e-4f) {
        // The cursor moves on before the action runs, so a failing one is logged once and not
        // tried again on the next frame.
        const PlayAction& a = actions[next++];
        const ScriptActionKind* k = ScriptActions::Find(a.kind);
        std::string why;
        if (k && !k->run(a.data, why))
            Log::Error("Script " + a.file + ":" + std::to_string(a.line) + ": \"" + a.kind + "\" failed: " + why);
    }
}

}  // namespace arbook::app
