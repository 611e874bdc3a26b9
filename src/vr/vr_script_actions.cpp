/*
 * Registers the script action that switches the viewing mode. Both of its callbacks go through
 * ReadMode, so they accept the same input and report the same errors.
 */
#include "vr/vr_script_actions.h"

#include "platform/core/script_actions.h"
#include "vr/xr_helper.h"

namespace arbook {
namespace {

// Fails either when ScriptString rejects the field or when the name is unknown; `mode` is written
// only on success, so callers must not read it after false.
bool ReadMode(const nlohmann::json& action, ViewingMode& mode, std::string& error) {
    std::string name;
    if (!ScriptString(action, "mode", name, error)) return false;
    if (XRHelper::ParseViewingMode(name, mode)) return true;
    error = "\"mode\" must be \"fullscreen\", \"headset\" or \"mixed\", not \"" + name + "\"";
    return false;
}

}  // namespace

void RegisterVrScriptActions() {
    ScriptActions::Register({"viewing_mode", "set the viewing mode: \"mode\" fullscreen, headset or mixed",
                             [](const nlohmann::json& a, std::string& e) {
                                 // This callback parses the mode and drops it, leaving the app's
                                 // state unchanged; the second one applies it.
                                 ViewingMode m;
                                 return ReadMode(a, m, e);
                             },
                             [](const nlohmann::json& a, std::string& e) {
                                 ViewingMode m;
                                 if (!ReadMode(a, m, e)) return false;
                                 XRHelper::SetViewingMode(m);
                                 return true;
                             }});
}

}  // namespace arbook
