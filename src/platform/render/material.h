#pragma once
// A material: a shader and named property values (floats, ints, colours, vectors, textures with
// offset and scale). A property that was never set reads as the shader's default, else zero/none.
// Copies (the copy constructor, New(other)) share the shader and textures and copy every value.
#include <map>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/math.h"
#include "platform/render/draw_packet.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace arbook {

class Material : public Asset {
public:
    static constexpr const char* kMainTex = "_MainTex";
    static constexpr const char* kColor = "_Color";

    Material() = default;
    explicit Material(const Ref<Shader>& shader);
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    static Ref<Material> New(const Ref<Shader>& shader);
    static Ref<Material> New(const Material& other);
    // The material renderers get when none is set ("Standard", white); scene data names it by kDefaultPath.
    static Ref<Material> Default();
    static constexpr const char* kDefaultPath = "builtin/Default-Material";

    Ref<Shader> shader;

private:
    // Beside the shader and the version: the resolver reads the three together for every draw.
    friend class DrawResolver;
    // What the material resolves to for a draw (draw_resolver.h), kept until it or its shader changes.
    struct DrawCache {
        unsigned version = ~0u;
        const Shader* shader = nullptr;
        ShaderId id = kNoShader;
        RenderState state;
        DrawUniforms uniforms;
        // Held by the material's own slots while the version stays.
        Texture* main = nullptr;
        Texture* lookup = nullptr;
    };
    mutable DrawCache drawCache_;
    unsigned version_ = 0;

public:

    void SetFloat(const std::string& property, float value);
    float GetFloat(const std::string& property) const;
    // Integers are kept as numbers, as floats are: GetInt truncates, GetFloat reads an int property too.
    void SetInt(const std::string& property, int value);
    int GetInt(const std::string& property) const;
    void SetColor(const std::string& property, const Color& value);
    Color GetColor(const std::string& property) const;
    void SetVector(const std::string& property, const Vec4& value);
    Vec4 GetVector(const std::string& property) const;
    void SetTexture(const std::string& property, const Ref<Texture>& texture);
    Ref<Texture> GetTexture(const std::string& property) const;
    void SetTextureOffset(const std::string& property, const Vec2& offset);
    Vec2 GetTextureOffset(const std::string& property) const;
    void SetTextureScale(const std::string& property, const Vec2& scale);
    Vec2 GetTextureScale(const std::string& property) const;

    // Declared by the shader or set on this material.
    bool HasProperty(const std::string& property) const;
    // The shader's texture properties in declaration order, then other textures set on this material.
    std::vector<std::string> GetTexturePropertyNames() const;

    // "_Color" and "_MainTex" shorthands.
    Color color() const { return GetColor(kColor); }
    void SetColor(const Color& c) { SetColor(kColor, c); }
    Ref<Texture> mainTexture() const { return GetTexture(kMainTex); }
    void SetMainTexture(const Ref<Texture>& t) { SetTexture(kMainTex, t); }
    Vec2 mainTextureOffset() const { return GetTextureOffset(kMainTex); }
    void SetMainTextureOffset(const Vec2& o) { SetTextureOffset(kMainTex, o); }
    Vec2 mainTextureScale() const { return GetTextureScale(kMainTex); }
    void SetMainTextureScale(const Vec2& s) { SetTextureScale(kMainTex, s); }

    // Every value of `other` (same shader too).
    void CopyPropertiesFromMaterial(const Material& other);

    // Every texture set on it, without building a list (the render step, every frame).
    template <class Fn>
    void ForEachTexture(Fn fn) const {
        for (const auto& [property, slot] : textures_)
            if (slot.texture) fn(*slot.texture);
    }

    // Changes so far (a backend can tell whether to re-upload values).
    unsigned version() const { return version_; }

private:

    struct TextureSlot {
        Ref<Texture> texture;
        Vec2 offset{0, 0};
        Vec2 scale{1, 1};
        bool textureSet = false;
    };
    const ShaderProperty* Declared(const std::string& property) const;
    TextureSlot& Slot(const std::string& property);

    std::map<std::string, float> numbers_;
    std::map<std::string, Vec4> vectors_;  // colours and vectors
    std::map<std::string, TextureSlot> textures_;
    std::vector<std::string> textureOrder_;  // textures set, in the order first set
};

}  // namespace arbook
