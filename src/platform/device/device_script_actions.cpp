/*
 * Turns the JSON of four script actions (touch, pointer, gyro, camera_devices) into calls on Input
 * and on the synthetic camera backend. Each action is registered with a check, which reads the
 * JSON and changes no device state, and a run, which repeats the same validation before it applies
 * anything. A refused action therefore leaves the devices as they were, with the reason in the
 * error string. The small readers at the top are shared by both halves, so a rule changed there
 * changes for check and run alike.
 */
#include "platform/device/device_script_actions.h"

#include <map>

#include "platform/core/script_actions.h"
#include "platform/device/camera_devices.h"
#include "platform/device/input.h"

namespace arbook {

namespace {

using json = nlohmann::json;

// Goes through a plain float array because ScriptVec2 fills one; out is written only on success.
bool Vec2Of(const json& a, const char* key, Vec2& out, std::string& error) {
    float v[2];
    if (!ScriptVec2(a, key, v, error)) return false;
    out = {v[0], v[1]};
    return true;
}

// Accepts "tap" besides the five TouchPhase names, so a caller must handle it before mapping the
// text to a TouchPhase. On a refusal, phase may already hold the rejected text.
bool PhaseOf(const json& a, std::string& phase, std::string& error) {
    static const char* kPhases[] = {"began", "moved", "stationary", "ended", "canceled", "tap"};
    if (!ScriptString(a, "phase", phase, error)) return false;
    for (const char* p : kPhases)
        if (phase == p) return true;
    error = "\"phase\" must be one of began, moved, stationary, ended, canceled, tap";
    return false;
}

bool FingerOf(const json& a, int& finger, std::string& error) {
    finger = 0;
    // The key is looked up before it is read because operator[] on a const json object must not be
    // given a missing key. A missing finger means finger 0 and is no error.
    if (!a.contains("finger")) return true;
    // The test is on the JSON type, not the value: 1 passes, while 1.0 is stored as a float and is
    // refused.
    if (!a["finger"].is_number_integer() || a["finger"].get<int>() < 0) {
        error = "\"finger\" must be a whole number from 0";
        return false;
    }
    finger = a["finger"].get<int>();
    return true;
}

bool CheckTouch(const json& a, std::string& e) {
    Vec2 p;
    std::string phase;
    int finger;
    // Stops at the first reader that fails, so the error describes that one field.
    return Vec2Of(a, "position", p, e) && PhaseOf(a, phase, e) && FingerOf(a, finger, e);
}

bool RunTouch(const json& a, std::string& e) {
    Vec2 p;
    std::string phase;
    int finger;
    if (!CheckTouch(a, e)) return false;
    // These results can be ignored: CheckTouch has just read the same fields from the same object
    // successfully.
    Vec2Of(a, "position", p, e);
    PhaseOf(a, phase, e);
    FingerOf(a, finger, e);
    static const std::map<std::string, TouchPhase> kMap = {{"began", TouchPhase::Began},
                                                           {"moved", TouchPhase::Moved},
                                                           {"stationary", TouchPhase::Stationary},
                                                           {"ended", TouchPhase::Ended},
                                                           {"canceled", TouchPhase::Canceled}};
    // The tap branch has to come first. "tap" has no entry in kMap, and at() would throw for it;
    // the other five accepted phases all have one.
    if (phase == "tap") Input::Tap(p, finger);
    else Input::SetTouch(finger, p, kMap.at(phase));
    return true;
}

bool CheckPointer(const json& a, std::string& e) {
    Vec2 p;
    if (!Vec2Of(a, "position", p, e)) return false;
    if (a.contains("down") && !a["down"].is_boolean()) {
        e = "\"down\" must be true or false";
        return false;
    }
    return true;
}

// At least one of the three keys must be present, and the two forms of attitude exclude each
// other. "enabled" may stand alone or go with either form.
bool CheckGyro(const json& a, std::string& e) {
    const bool euler = a.contains("attitude"), quat = a.contains("quaternion"), en = a.contains("enabled");
    if (euler && quat) {
        e = "give \"attitude\" or \"quaternion\", not both";
        return false;
    }
    if (!euler && !quat && !en) {
        e = "needs \"attitude\" [x, y, z] in degrees, \"quaternion\" [x, y, z, w] or \"enabled\"";
        return false;
    }
    float v[3];
    if (euler && !ScriptVec3(a, "attitude", v, e)) return false;
    if (quat) {
        const auto& q = a["quaternion"];
        // The size is tested first so that the loop never indexes past the array; ok in the loop
        // condition stops at the first element that is no number.
        bool ok = q.is_array() && q.size() == 4;
        for (std::size_t i = 0; ok && i < 4; ++i) ok = q[i].is_number();
        if (ok) {
            float len2 = 0;
            for (std::size_t i = 0; i < 4; ++i) len2 += q[i].get<float>() * q[i].get<float>();
            // Refuses a quaternion too short to give a direction of rotation. Unit length is not
            // required: [0, 0, 0, 2] has a squared length of 4 and passes, while [0, 0, 0,
            // 0.0000001] has about 1e-14 and fails.
            ok = len2 > 1e-12f;
        }
        if (!ok) {
            e = "\"quaternion\" must be [x, y, z, w], not all zero";
            return false;
        }
    }
    if (en && !a["enabled"].is_boolean()) {
        e = "\"enabled\" must be true or false";
        return false;
    }
    return true;
}

bool RunGyro(const json& a, std::string& e) {
    if (!CheckGyro(a, e)) return false;
    // An action with only "enabled" ends here and leaves the reported attitude alone. An attitude
    // given without "enabled" does not switch the gyroscope on, and it reads as identity while
    // off.
    if (a.contains("enabled")) Input::gyro().SetEnabled(a["enabled"].get<bool>());
    if (a.contains("attitude")) {
        float v[3];
        ScriptVec3(a, "attitude", v, e);
        Input::SetGyroAttitude(math::Euler(v[0], v[1], v[2]));
    } else if (a.contains("quaternion")) {
        const auto& q = a["quaternion"];
        // The script lists x, y, z, w but Quat's constructor takes w first, so element 3 leads:
        // [0, 0, 0, 1] becomes Quat(1, 0, 0, 0), the identity.
        Input::SetGyroAttitude(Quat(q[3].get<float>(), q[0].get<float>(), q[1].get<float>(), q[2].get<float>()));
    }
    return true;
}

// Builds the cameras in list order. On failure out may already hold the devices before the bad
// one, so callers pass a local list and drop it. An empty "devices" array is accepted and gives no
// cameras.
bool CamerasOf(const json& a, std::vector<SyntheticCamera>& out, std::string& e) {
    if (!a.contains("devices") || !a["devices"].is_array()) {
        e = "needs \"devices\" as a list of {\"name\", \"front\", ...}";
        return false;
    }
    for (const auto& d : a["devices"]) {
        SyntheticCamera c;
        // The name is settled before the other keys are looked at, since the messages below quote
        // it.
        if (!d.is_object() || !d.contains("name") || !d["name"].is_string() || d["name"].get<std::string>().empty()) {
            e = "every device needs a \"name\"";
            return false;
        }
        c.name = d["name"].get<std::string>();
        // Walks the keys that are present, so an absent one keeps its SyntheticCamera default:
        // {"name": "A", "width": 320} gives 320 x 480. An unknown key is an error, which catches a
        // misspelt one.
        for (const auto& [key, v] : d.items()) {
            bool ok = true;
            if (key == "name") continue;
            if (key == "front" || key == "mirrored") {
                ok = v.is_boolean();
                if (ok) (key == "front" ? c.front : c.mirrored) = v.get<bool>();
            } else if (key == "width" || key == "height") {
                ok = v.is_number_integer() && v.get<int>() >= 1 && v.get<int>() <= 8192;
                if (ok) (key == "width" ? c.width : c.height) = v.get<int>();
            } else if (key == "rotation") {
                ok = v.is_number_integer();
                if (ok) c.rotation = v.get<int>();
            } else if (key == "image") {
                ok = v.is_string();
                if (ok) c.image = v.get<std::string>();
            } else {
                e = "device \"" + c.name + "\": unknown key \"" + key + "\"";
                return false;
            }
            if (!ok) {
                e = "device \"" + c.name + "\": bad \"" + key + "\"";
                return false;
            }
        }
        // Compares with the devices accepted so far. Names must be unique because a camera is
        // opened by its name.
        for (const auto& other : out)
            if (other.name == c.name) {
                e = "two devices are named \"" + c.name + "\"";
                return false;
            }
        out.push_back(std::move(c));
    }
    return true;
}

}  // namespace

void RegisterDeviceScriptActions() {
    ScriptActions::Register({"touch", "a touch: \"position\" [x, y], \"phase\" began|moved|stationary|ended|canceled|tap, "
                                      "optional \"finger\"",
                             CheckTouch, RunTouch});
    ScriptActions::Register({"pointer", "move the pointer: \"position\" [x, y], optional \"down\" true|false",
                             CheckPointer, [](const json& a, std::string& e) {
                                 if (!CheckPointer(a, e)) return false;
                                 Vec2 p;
                                 Vec2Of(a, "position", p, e);
                                 // Stays empty when "down" is absent, so that a plain move can be
                                 // told from a release, which is an explicit false.
                                 std::optional<bool> down;
                                 if (a.contains("down")) down = a["down"].get<bool>();
                                 Input::SetPointer(p, down);
                                 return true;
                             }});
    ScriptActions::Register({"gyro", "the gyroscope: \"attitude\" [x, y, z] degrees or \"quaternion\" [x, y, z, w], "
                                     "optional \"enabled\"",
                             CheckGyro, RunGyro});
    ScriptActions::Register({"camera_devices", "the camera devices: \"devices\" [{\"name\", \"front\", \"width\", "
                                               "\"height\", \"rotation\", \"mirrored\", \"image\"}]",
                             [](const json& a, std::string& e) {
                                 // The parsed list is thrown away; only the verdict and the error
                                 // text matter here.
                                 std::vector<SyntheticCamera> cams;
                                 return CamerasOf(a, cams, e);
                             },
                             [](const json& a, std::string& e) {
                                 std::vector<SyntheticCamera> cams;
                                 if (!CamerasOf(a, cams, e)) return false;
                                 // Looked up at run time, not in the check, so a valid list can
                                 // pass the check and still fail here when another backend is in
                                 // use.
                                 auto* synthetic = CameraDevices::Synthetic();
                                 if (!synthetic) {
                                     e = "the cameras are real here; their list cannot be set";
                                     return false;
                                 }
                                 // Replaces the whole list; cameras set earlier are not merged in.
                                 synthetic->SetCameras(std::move(cams));
                                 return true;
                             }});
}

}  // namespace arbook
