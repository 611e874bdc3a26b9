/*
 * Registers one script action as a pair of functions: the first checks the arguments and the
 * second turns the gaze camera. Both report a problem through the error string and a false result.
 * When "object" and "rotation" are both given, "object" wins in both functions.
 */
#include "interaction/gaze_script_actions.h"

#include "interaction/gaze_raycast.h"
#include "platform/core/engine.h"
#include "platform/core/script_actions.h"

namespace arbook {
namespace {

// The transform the pointer casts from: the scene's first pointer's camera.
Transform* GazeCamera(std::string& error) {
    auto ray = Engine::Get().FindObjectOfType<GazeRaycast>();
    if (!ray || !ray->cameraTransform) {
        error = "the scene has no gaze pointer with a camera";
        return nullptr;
    }
    return ray->cameraTransform.get();
}

}  // namespace

void RegisterGazeScriptActions() {
    ScriptActions::Register(
        {"gaze", "point the gaze: \"object\" (look at it) or \"rotation\" [x, y, z] (the gaze camera's world rotation)",
         [](const nlohmann::json& a, std::string& e) {
             if (a.contains("object")) {
                 std::string s;
                 return ScriptString(a, "object", s, e);
             }
             float r[3];
             if (!ScriptVec3(a, "rotation", r, e)) {
                 // Replaces the parser's own message, since either key would have been accepted.
                 e = "needs \"object\" or \"rotation\" [x, y, z]";
                 return false;
             }
             return true;
         },
         [](const nlohmann::json& a, std::string& e) {
             Transform* cam = GazeCamera(e);
             if (!cam) return false;
             if (a.contains("object")) {
                 std::string path = a["object"].get<std::string>();
                 GameObject* target = FindObjectByPath(path);
                 if (!target) {
                     e = "no object \"" + path + "\"";
                     return false;
                 }
                 // The pointer casts along this transform's forward direction, so turning it is
                 // all that is needed to move the gaze; hover and dwell follow from the pointer's
                 // own updates.
                 cam->LookAt(target->transform()->position());
                 return true;
             }
             float r[3];
             // The result is not tested here because the checking function parses the same value.
             ScriptVec3(a, "rotation", r, e);
             cam->SetRotation(math::Euler(r[0], r[1], r[2]));
             return true;
         }});
}

}  // namespace arbook
