#pragma once
// The built-in shaders every backend draws, by name: each is a shading (what the fragment does) and a
// render state (queue, blending, depth and colour writes, culling). A shader with no built-in program is
// drawn in the error colour. Shader inputs beyond the common ones (tint, main texture, lookup) are filled
// by whoever knows the shader: an effect registers a filler for its shader at type registration, so the
// backend needs to know nothing of the effect.
#include <functional>
#include <string_view>

#include "platform/render/draw_packet.h"

namespace arbook {

class Material;

class ShaderPrograms {
public:
    // The built-in shader of that name, or kNoShader.
    static ShaderId Find(std::string_view shaderName);
    // The shader's state as drawn with `material` ("Standard" in a fade or transparent mode blends).
    // False for kNoShader (the state is then the error shading's).
    static bool StateOf(ShaderId shader, const Material& material, RenderState& state);
    // Every built-in name, in id order (id = index + 1).
    static std::span<const std::string_view> Names();

    // Fills a shader's own uniforms from its material (after the common ones are set).
    using Filler = void (*)(const Material& material, DrawUniforms& uniforms);
    // Replaces the shader's filler; false when no built-in shader has that name.
    static bool SetFiller(std::string_view shaderName, Filler filler);
    // The shader's filler, or null.
    static Filler FillerOf(ShaderId shader);
};

}  // namespace arbook
