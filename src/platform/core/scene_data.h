#pragma once
// Scene data: JSON scene files into detached object trees, and scene state back into JSON.
//
// {"format": 1, "scene": "Name", "objects": [ object, ... ]}
// object: {"id", "name", "tag", "layer", "active", "position", "rotation", "scale",
//          "components": [{"type", "enabled", "fields": {...}}], "children": [object, ...]}
//   or a template instance: {"prefab": "prefabs/x.json", "id", any of name/tag/layer/active/position/rotation/scale,
//          "overrides": [{"object": innerId, "component", "enabled", "fields"}], added "components" and "children"}
// A bad file is refused whole with one error: file:line, object path, component, field, expected and found.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/json_lines.h"

namespace arbook {

class Scene;

constexpr int kSceneFormatVersion = 1;
// Child objects nest at most this deep, counting the objects templates bring in.
constexpr int kMaxObjectDepth = 128;
// One scene or object load makes at most this many objects, templates included.
constexpr int kMaxObjectsPerLoad = 65536;

struct BuiltScene {
    std::string name;
    std::vector<std::shared_ptr<GameObject>> roots;
};

class SceneData {
public:
    // Parse and build a scene file's objects, detached (no lifecycle calls yet).
    static bool BuildScene(const std::string& text, const std::string& file, BuiltScene& out, std::string& error);
    // Build one object tree. With idSuffix, every id gets it appended (copies); references to ids outside the
    // tree are looked up among the live objects.
    static bool BuildObject(const JsonWithLines& doc, const std::string& pointer, const std::string& file,
                            const std::string& idSuffix, std::shared_ptr<GameObject>& out, std::string& error);

    // State of a scene / object tree as scene data (a dump loads back to the same dump). With `withState`,
    // each component whose class registers a run-time state (TypeInfo::state, its bases' first) also gets a
    // "state" member: a report to read, which scene data does not load.
    static nlohmann::json DumpScene(const Scene& scene, bool withState = false);
    static nlohmann::json DumpObject(const GameObject& go, bool withState = false);
    // The run-time state the classes of a component register, base classes first (null when none does).
    static nlohmann::json DumpState(const Component& c);
    // Registered fields of one component.
    static nlohmann::json DumpComponent(const Component& c);
    // Drop the references that registered fields of a detached tree hold (a tree that will never be placed),
    // so objects that point at each other are freed.
    static void ReleaseTree(const std::vector<std::shared_ptr<GameObject>>& roots);
    static void ReleaseReferences(Component& c);
    // Set a registered field of a live component from JSON (references resolve among live objects).
    static bool SetField(Component& c, const std::string& field, const nlohmann::json& value, std::string& error);
};

}  // namespace arbook
