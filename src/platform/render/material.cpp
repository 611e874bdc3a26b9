/*
 * Keeps property values in maps keyed by name, and falls back to the shader's declared defaults
 * when a number or vector was never set. Ints share the float map and colours the vector map, so a
 * value written through one setter can be read through the related getter. Texture writes go
 * through Slot, which also records the order of first use. Each setter raises version_, a change
 * counter that copies do not take over.
 */
#include "platform/render/material.h"

#include <algorithm>

namespace arbook {

Material::Material(const Ref<Shader>& s) : shader(s) {}

// Asset() is built afresh instead of copied, so the copy carries over the name but not the other's
// path.
Material::Material(const Material& other) : Asset() {
    name = other.name;
    CopyPropertiesFromMaterial(other);
}

Ref<Material> Material::New(const Ref<Shader>& shader) {
    auto m = std::make_shared<Material>(shader);
    if (shader.get()) m->name = shader->name;
    return Ref<Material>(m.get());
}

Ref<Material> Material::New(const Material& other) {
    auto m = std::make_shared<Material>(other);
    return Ref<Material>(m.get());
}

// The instance is built on first use and kept in a static. It is built again when it is no longer
// alive or its shader is gone, so a Ref taken earlier may not name the current default.
Ref<Material> Material::Default() {
    static std::shared_ptr<Material> def;
    if (!def || !def->IsAlive() || !def->shader) {
        def = std::make_shared<Material>(Shader::Find("Standard"));
        def->name = "Default-Material";
        def->path = kDefaultPath;  // so scene dumps and copies of objects name it
    }
    return Ref<Material>(def.get());
}

const ShaderProperty* Material::Declared(const std::string& property) const {
    return shader.get() ? shader->FindProperty(property) : nullptr;
}

void Material::SetFloat(const std::string& property, float value) {
    numbers_[property] = value;
    ++version_;
}

float Material::GetFloat(const std::string& property) const {
    if (auto it = numbers_.find(property); it != numbers_.end()) return it->second;
    if (auto* p = Declared(property)) return p->defaultValue.x;
    return 0;
}

// The value passes through float, so magnitudes above 16777216 may be rounded: 16777217 reads back
// as 16777216.
void Material::SetInt(const std::string& property, int value) { SetFloat(property, static_cast<float>(value)); }

int Material::GetInt(const std::string& property) const { return static_cast<int>(GetFloat(property)); }

void Material::SetColor(const std::string& property, const Color& c) { SetVector(property, {c.r, c.g, c.b, c.a}); }

Color Material::GetColor(const std::string& property) const {
    Vec4 v = GetVector(property);
    return {v.x, v.y, v.z, v.w};
}

void Material::SetVector(const std::string& property, const Vec4& value) {
    vectors_[property] = value;
    ++version_;
}

Vec4 Material::GetVector(const std::string& property) const {
    if (auto it = vectors_.find(property); it != vectors_.end()) return it->second;
    if (auto* p = Declared(property)) return p->defaultValue;
    return {0, 0, 0, 0};
}

// Creates the slot on first use, even when just an offset or scale is written; such a property
// then counts in HasProperty and GetTexturePropertyNames while its texture is still empty. The
// version rises on every call, so this is for writing, not for reading.
Material::TextureSlot& Material::Slot(const std::string& property) {
    auto [it, added] = textures_.try_emplace(property);
    if (added) textureOrder_.push_back(property);
    ++version_;
    return it->second;
}

void Material::SetTexture(const std::string& property, const Ref<Texture>& texture) {
    auto& slot = Slot(property);
    slot.texture = texture;
    slot.textureSet = true;
}

Ref<Texture> Material::GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? Ref<Texture>() : it->second.texture;
}

void Material::SetTextureOffset(const std::string& property, const Vec2& offset) { Slot(property).offset = offset; }

Vec2 Material::GetTextureOffset(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? Vec2(0, 0) : it->second.offset;
}

void Material::SetTextureScale(const std::string& property, const Vec2& scale) { Slot(property).scale = scale; }

Vec2 Material::GetTextureScale(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? Vec2(1, 1) : it->second.scale;
}

bool Material::HasProperty(const std::string& property) const {
    return Declared(property) || numbers_.count(property) || vectors_.count(property) || textures_.count(property);
}

// With a shader that declares _MainTex and a material that set _Detail and then _MainTex, the
// result is _MainTex, _Detail: the search leaves out names already listed.
std::vector<std::string> Material::GetTexturePropertyNames() const {
    std::vector<std::string> names;
    if (shader.get())
        for (const auto& p : shader->properties)
            if (p.type == ShaderPropertyType::Texture) names.push_back(p.name);
    for (const auto& t : textureOrder_)
        if (std::find(names.begin(), names.end(), t) == names.end()) names.push_back(t);
    return names;
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    shader = other.shader;
    numbers_ = other.numbers_;
    vectors_ = other.vectors_;
    textures_ = other.textures_;
    textureOrder_ = other.textureOrder_;
    ++version_;
}

}  // namespace arbook
