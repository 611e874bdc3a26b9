#pragma once
// Shaders by name. A shader here is the list of properties it declares, with their defaults; what it
// draws is the rendering backend's business. Known shaders come from a registry: the built-in ones
// ("Standard", "Unlit/Color", "Unlit/Texture", "Unlit/Transparent", "UI/Default", "Sprites/Default"),
// those registered in code, and content/shaders/NAME.json files, for example content/shaders/Effects/Glow.json:
//   {"properties": {"_Color": {"type": "color", "default": [1, 1, 1, 1]},
//                   "_Main": {"type": "texture"}, "_Speed": {"type": "float", "default": 1}}}
// Property types: "float", "int", "color", "vector", "texture".
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/math.h"

namespace arbook {

enum class ShaderPropertyType { Float, Int, Color, Vector, Texture };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    Vec4 defaultValue{0, 0, 0, 0};  // float/int in x; colour as r, g, b, a
};

class Shader : public Asset {
public:
    std::vector<ShaderProperty> properties;
    ~Shader() override;

    const ShaderProperty* FindProperty(const std::string& property) const;

    // The shader of that name, or none (with a warning) when no such shader is known.
    static Ref<Shader> Find(const std::string& shaderName);
    // Make a shader known by name (replaces one of the same name).
    static Ref<Shader> Register(const std::string& shaderName, std::vector<ShaderProperty> properties);
    // Back to the built-in shaders only (test fixtures).
    static void ResetRegistry();
};

}  // namespace arbook
