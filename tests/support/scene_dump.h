#pragma once
// Reading the scene state that `arbook play --dump` writes: objects by name or scene id, components.
#include <string>

#include <nlohmann/json.hpp>

namespace arbook::testing {

// The first object of that name, depth first (null when none).
inline const nlohmann::json* FindObject(const nlohmann::json& objects, const std::string& name) {
    for (const auto& o : objects) {
        if (o["name"] == name) return &o;
        if (const nlohmann::json* r = FindObject(o["children"], name)) return r;
    }
    return nullptr;
}

// The object with that scene id (null when none).
inline const nlohmann::json* FindObjectById(const nlohmann::json& objects, const std::string& id) {
    for (const auto& o : objects) {
        if (o.value("id", "") == id) return &o;
        if (const nlohmann::json* r = FindObjectById(o["children"], id)) return r;
    }
    return nullptr;
}

// The object's first component of that type, whole ("type", "enabled", "fields"); null when none.
inline const nlohmann::json& ComponentOf(const nlohmann::json& object, const std::string& type) {
    for (const auto& c : object["components"])
        if (c["type"] == type) return c;
    static const nlohmann::json none;
    return none;
}

// The fields of the object's first component of that type (null when none).
inline const nlohmann::json& Fields(const nlohmann::json& object, const std::string& type) {
    const nlohmann::json& c = ComponentOf(object, type);
    if (c.is_null()) return c;
    return c["fields"];
}

}  // namespace arbook::testing
