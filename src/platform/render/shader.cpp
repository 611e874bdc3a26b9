/*
 * Keeps a table of shaders by name, which Find() consults before trying a JSON file in the content
 * folder. The built-in shaders are put in when the table is first used, and a shader loaded from a
 * file is added so that it is read once. The table holds shared ownership, so a shader lives at
 * least as long as its entry. Shaders here are only names and property lists with defaults; a
 * shader that goes away reports its end to the render resources.
 */
#include "platform/render/shader.h"

#include <map>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/render/render_resources.h"
#include "platform/core/json_lines.h"

namespace arbook {

Shader::~Shader() { RenderResources::Destroyed(ResourceKind::Shader, InstanceId()); }

namespace {

void RegisterBuiltIns();

std::map<std::string, std::shared_ptr<Shader>>& Table() {
    static std::map<std::string, std::shared_ptr<Shader>> table;
    return table;
}
bool& Seeded() {
    static bool seeded = false;
    return seeded;
}
// The known shaders, the built-in ones put in on first use.
std::map<std::string, std::shared_ptr<Shader>>& Known() {
    if (!Seeded()) {
        // Must be set before registering: Register() calls Known() itself, and with the flag still
        // false that would recurse without end.
        Seeded() = true;
        RegisterBuiltIns();
    }
    return Table();
}

// Defaults are four components whatever the type. A single number sits in x, as in {0.5f, 0, 0, 0}
// for _Glossiness; without a given default all four are zero.
ShaderProperty Prop(const char* name, ShaderPropertyType type, Vec4 def = {0, 0, 0, 0}) {
    return {name, type, def};
}

void RegisterBuiltIns() {
    using T = ShaderPropertyType;
    const Vec4 white{1, 1, 1, 1};
    Shader::Register("Standard", {Prop("_Color", T::Color, white), Prop("_MainTex", T::Texture),
                                  Prop("_Glossiness", T::Float, {0.5f, 0, 0, 0}), Prop("_Metallic", T::Float),
                                  Prop("_BumpMap", T::Texture), Prop("_EmissionColor", T::Color, {0, 0, 0, 1})});
    Shader::Register("Unlit/Color", {Prop("_Color", T::Color, white)});
    Shader::Register("Unlit/Texture", {Prop("_MainTex", T::Texture)});
    Shader::Register("Unlit/Transparent", {Prop("_MainTex", T::Texture)});
    Shader::Register("UI/Default", {Prop("_MainTex", T::Texture), Prop("_Color", T::Color, white)});
    Shader::Register("Sprites/Default", {Prop("_MainTex", T::Texture), Prop("_Color", T::Color, white)});
    // Shaders the content's materials name; the GPU backend has a program for each.
    Shader::Register("AR/SeeThrough", {});
    Shader::Register("AR/CameraBackground", {Prop("_MainTex", T::Texture)});
    Shader::Register("AR/RegionCapture", {Prop("_MainTex", T::Texture)});
    Shader::Register("AR/CaptureLookup",
                     {Prop("_Color", T::Color, white), Prop("_MainTex", T::Texture), Prop("_LookupTex", T::Texture)});
    Shader::Register("UI/Fade", {Prop("_Color", T::Color, {0, 0, 0, 1}), Prop("_Alpha", T::Float, {1, 0, 0, 0})});
    // These four differ in name only; their property lists are the same.
    for (const char* particles : {"Particles/Additive", "Particles/Alpha Blended", "Star/Corona", "Star/Simple Corona"})
        Shader::Register(particles, {Prop("_MainTex", T::Texture), Prop("_Color", T::Color, white)});
    Shader::Register("Star/Surface",
                     {Prop("_Color", T::Color, {1, 0.8f, 0.3f, 1}), Prop("_Color2", T::Color, {1, 0.4f, 0.1f, 1}),
                      Prop("_Size", T::Float, {1, 0, 0, 0}), Prop("_SingleColor", T::Int), Prop("_Rim", T::Float, {1, 0, 0, 0}),
                      Prop("_FlowSpeed", T::Float, {0.2f, 0, 0, 0}), Prop("_Spots", T::Float, {0.5f, 0, 0, 0})});
    for (const char* part : {"Star/Jet", "Star/Flare", "Star/Prominence", "Star/Accresion Disk"})
        Shader::Register(part, {Prop("_MainTex", T::Texture), Prop("_Main", T::Texture), Prop("_Color", T::Color, white)});
}

// Type names are matched exactly, so "Float" is refused; out is left alone on failure.
bool ReadType(const std::string& s, ShaderPropertyType& out) {
    static const std::map<std::string, ShaderPropertyType> kTypes = {
        {"float", ShaderPropertyType::Float}, {"int", ShaderPropertyType::Int},
        {"color", ShaderPropertyType::Color}, {"vector", ShaderPropertyType::Vector},
        {"texture", ShaderPropertyType::Texture}};
    auto it = kTypes.find(s);
    if (it == kTypes.end()) return false;
    out = it->second;
    return true;
}

// content/shaders/NAME.json; false with the reason when the file exists but is bad.
std::shared_ptr<Shader> LoadShaderFile(const std::string& shaderName, std::string& error) {
    // A name may contain slashes: "Foo/Bar" is read from shaders/Foo/Bar.json. An empty name, a
    // leading slash or ".." anywhere gives null with no reason set, just like an absent file.
    if (shaderName.empty() || shaderName.find("..") != std::string::npos || shaderName.front() == '/') return nullptr;
    auto file = Paths::Content() / "shaders" / (shaderName + ".json");
    std::string text, unreadable;
    if (!ReadTextFile(file, text, unreadable)) return nullptr;  // no such shader file: not an error
    // Sets the reason and yields null in one step, so each check can return directly. The caller
    // tells a bad file from an absent one by whether error is empty.
    auto fail = [&](const std::string& why) {
        error = file.string() + ": " + why;
        return nullptr;
    };
    nlohmann::json doc;
    std::string why;
    if (!ParseJsonChecked(text, doc, why)) return fail(why);
    if (!doc.is_object()) return fail("not a JSON object");
    std::vector<ShaderProperty> props;
    if (doc.contains("properties")) {
        if (!doc["properties"].is_object()) return fail("\"properties\" must be an object");
        // The JSON library keeps object keys sorted, so properties come out in alphabetical order,
        // not in the order written in the file.
        for (auto& [key, v] : doc["properties"].items()) {
            ShaderProperty p;
            p.name = key;
            // The order of the tests matters: each makes the next one valid, and ReadType runs
            // only on a string.
            if (!v.is_object() || !v.contains("type") || !v["type"].is_string() || !ReadType(v["type"], p.type))
                return fail("property \"" + key +
                            "\" needs \"type\": one of \"float\", \"int\", \"color\", \"vector\", \"texture\"");
            if (v.contains("default")) {
                const auto& d = v["default"];
                if (d.is_number()) {
                    // A plain number sets only x, so "default": 0.5 suits a float or an int
                    // property.
                    p.defaultValue.x = d.get<float>();
                } else if (d.is_array() && d.size() >= 1 && d.size() <= 4) {
                    for (std::size_t i = 0; i < d.size(); ++i) {
                        if (!d[i].is_number()) return fail("property \"" + key + "\": \"default\" must hold numbers");
                        p.defaultValue[static_cast<int>(i)] = d[i].get<float>();
                    }
                    // A colour given as three numbers is made opaque: [1, 0.4, 0.1] gets w = 1.
                    // With four numbers the fourth is kept, and lists that are empty or longer
                    // than four are refused.
                    if (p.type == ShaderPropertyType::Color && d.size() == 3) p.defaultValue.w = 1;
                } else {
                    return fail("property \"" + key + "\": \"default\" must be a number or a list of numbers");
                }
            }
            props.push_back(std::move(p));
        }
    }
    auto shader = std::make_shared<Shader>();
    shader->name = shaderName;
    shader->properties = std::move(props);
    return shader;
}

}  // namespace

const ShaderProperty* Shader::FindProperty(const std::string& property) const {
    // The first match wins. The pointer refers into the properties vector, so it must not be kept
    // across changes to that list.
    for (const auto& p : properties)
        if (p.name == property) return &p;
    return nullptr;
}

Ref<Shader> Shader::Find(const std::string& shaderName) {
    // A registered name wins, so a content file named like a built-in shader is not read.
    if (auto it = Known().find(shaderName); it != Known().end()) return Ref<Shader>(it->second.get());
    std::string error;
    if (auto loaded = LoadShaderFile(shaderName, error)) {
        Known()[shaderName] = loaded;
        return Ref<Shader>(loaded.get());
    }
    // Failures are not remembered: each further Find() of the name looks for the file and warns
    // again, and picks the file up once it exists.
    Log::Warning(error.empty() ? "Shader \"" + shaderName + "\" not found" : error);
    return {};
}

Ref<Shader> Shader::Register(const std::string& shaderName, std::vector<ShaderProperty> props) {
    auto shader = std::make_shared<Shader>();
    shader->name = shaderName;
    shader->properties = std::move(props);
    // An entry of the same name is replaced, and the table gives up its hold on the former shader.
    Known()[shaderName] = shader;
    return Ref<Shader>(shader.get());
}

void Shader::ResetRegistry() {
    Table().clear();
    // Set first for the case where the table was never used: otherwise the first Register() would
    // seed the built-ins through Known() and the outer call would then register them again.
    // Shaders loaded from files are dropped and read anew at their next Find().
    Seeded() = true;
    RegisterBuiltIns();
}

}  // namespace arbook
