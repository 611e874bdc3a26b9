// The script action kinds that move pages in front of the scripted tracker (docs/tracker.md).
#include "platform/core/script_actions.h"
#include "platform/tracker/scripted_backend.h"
#include "platform/tracker/tracker.h"

namespace arbook {
namespace {

using nlohmann::json;

// Pose from "position" (required) and "rotation" (Euler degrees, optional).
bool PoseOf(const json& a, Mat4& pose, std::string& error) {
    float p[3];
    // A missing "rotation" leaves these zeros, so the pose is turned by nothing.
    float r[3] = {0, 0, 0};
    if (!ScriptVec3(a, "position", p, error)) return false;
    // An absent rotation is fine, but one that is present and malformed fails the whole action.
    if (a.contains("rotation") && !ScriptVec3(a, "rotation", r, error)) return false;
    pose = math::TRS(Vec3(p[0], p[1], p[2]), math::Euler(r[0], r[1], r[2]), Vec3(1));
    return true;
}

// Without the key the optional stays empty, which keeps "no handle given" apart from an explicit
// 0.
bool HandleOf(const json& a, std::optional<std::uint64_t>& handle, std::string& error) {
    if (!a.contains("handle")) return true;
    const json& h = a["handle"];
    // The sign is tested only for signed values, so an unsigned handle too big for long long is
    // never squeezed through it. A fraction such as 2.0 is not an integer here and is refused.
    if (!h.is_number_integer() || (!h.is_number_unsigned() && h.get<long long>() < 0)) {
        error = "\"handle\" must be a whole number, 0 or more";
        return false;
    }
    handle = h.get<std::uint64_t>();
    return true;
}

bool FramesOf(const json& a, int& frames, std::string& error) {
    // The range is checked as long long before the value is narrowed to int below; 4294967297
    // would otherwise wrap to 1 and pass.
    if (!a.contains("frames") || !a["frames"].is_number_integer() || a["frames"].get<long long>() < 1 ||
        a["frames"].get<long long>() > 1000000) {
        error = "needs \"frames\" as a whole number of frames, 1 or more";
        return false;
    }
    frames = a["frames"].get<int>();
    return true;
}

// Gives null, with the reason in the error, when no scripted backend is current, so each action
// tests the pointer before using it.
ScriptedTrackerBackend* Pages(std::string& error) {
    auto* pages = ScriptedTrackerBackend::Current();
    if (!pages) error = "the tracker runs the \"" + Tracker::Instance().Backend().Name() + "\" backend, not the scripted one";
    return pages;
}

// Shared by both page actions: "page" leaves replaces empty, and "page_replace" never fills the
// handle.
struct PageAction {
    std::string name;
    std::string replaces;
    Mat4 pose{1.0f};
    std::optional<std::uint64_t> handle;
};

// The && chain stops at the first bad field, so the error names that one; p may be partly filled
// by then.
bool ReadPage(const json& a, PageAction& p, std::string& e) {
    return ScriptString(a, "target", p.name, e) && PoseOf(a, p.pose, e) && HandleOf(a, p.handle, e);
}

// Unlike ReadPage it takes no handle, and it needs two different page names.
bool ReadReplace(const json& a, PageAction& p, std::string& e) {
    if (!ScriptString(a, "target", p.name, e) || !ScriptString(a, "replaces", p.replaces, e) ||
        !PoseOf(a, p.pose, e))
        return false;
    if (p.name == p.replaces) {
        e = "a page cannot replace itself (\"" + p.name + "\")";
        return false;
    }
    return true;
}

// Runs the same reader as the action itself on a throwaway PageAction, so checking and running
// accept the same JSON. It does not touch the backend, so it works whichever one is running.
bool CheckPage(const json& a, std::string& e) {
    PageAction p;
    return ReadPage(a, p, e);
}

bool CheckReplace(const json& a, std::string& e) {
    PageAction p;
    return ReadReplace(a, p, e);
}

}  // namespace

void RegisterTrackerScriptActions() {
    // Each entry gives the kind, its help text, a check and a run function. The run function
    // parses the JSON again because the check keeps nothing.
    ScriptActions::Register(
        {"page",
         "a page comes into view, or moves: \"target\", \"position\" [x, y, z], optional \"rotation\" [x, y, z] "
         "(degrees) and \"handle\"",
         CheckPage,
         [](const json& a, std::string& e) {
             auto* pages = Pages(e);
             PageAction p;
             // The backend is tested first, so its error is not overwritten by one from the
             // reader.
             if (!pages || !ReadPage(a, p, e)) return false;
             pages->ShowPage(p.name, p.pose, p.handle);
             return true;
         }});
    ScriptActions::Register({"page_lost", "a page leaves the view: \"target\"",
                             [](const json& a, std::string& e) {
                                 std::string name;
                                 return ScriptString(a, "target", name, e);
                             },
                             [](const json& a, std::string& e) {
                                 auto* pages = Pages(e);
                                 if (!pages) return false;
                                 std::string name;
                                 if (!ScriptString(a, "target", name, e)) return false;
                                 // Hiding a page that is not showing counts as a failed action.
                                 if (pages->HidePage(name)) return true;
                                 e = "page \"" + name + "\" is not in view";
                                 return false;
                             }});
    ScriptActions::Register(
        {"page_replace",
         "a page takes another's place in one frame: \"target\", \"replaces\", \"position\", optional \"rotation\"",
         CheckReplace,
         [](const json& a, std::string& e) {
             auto* pages = Pages(e);
             PageAction p;
             if (!pages || !ReadReplace(a, p, e)) return false;
             // The leaving page goes first, the arriving one second: target "B" with replaces "A"
             // calls ReplacePage("A", "B", pose).
             if (pages->ReplacePage(p.replaces, p.name, p.pose)) return true;
             e = "page \"" + p.replaces + "\" is not in view";
             return false;
         }});
    ScriptActions::Register({"no_state", "the next frames give no tracking state: \"frames\"",
                             [](const json& a, std::string& e) {
                                 int frames = 0;
                                 return FramesOf(a, frames, e);
                             },
                             [](const json& a, std::string& e) {
                                 auto* pages = Pages(e);
                                 int frames = 0;
                                 if (!pages || !FramesOf(a, frames, e)) return false;
                                 // FramesOf has passed by now, so the count is between 1 and
                                 // 1000000.
                                 pages->SkipStates(frames);
                                 return true;
                             }});
}

}  // namespace arbook
