/*
 * Maps shader names to ids and ids to a fixed render state, with an optional filler per shader.
 * One constant table drives it all: a row's index plus one is its id, which Find gives out and
 * StateOf and FillerOf take back. SetFiller goes through Find, so a filler can be attached only to
 * a name in the table.
 */
#include "platform/render/shader_programs.h"

#include <vector>

#include "platform/render/material.h"

namespace arbook {

namespace {

// A row's position sets its id, so inserting or reordering rows renumbers those after it.
struct Named {
    std::string_view name;
    RenderState state;
};

// The engine's standard shaders and the shaders the content's materials name.
const Named kShaders[] = {
    {"Standard", {Shading::Lit, Blend::None, false, true, true, true}},
    {"Unlit/Color", {Shading::Color, Blend::None, false, true, true, true}},
    {"Unlit/Texture", {Shading::Texture, Blend::None, false, true, true, false}},
    {"Unlit/Transparent", {Shading::Texture, Blend::Alpha, true, false, true, false}},
    {"UI/Default", {Shading::VertexColor, Blend::Alpha, true, false, true, true}},
    {"Sprites/Default", {Shading::VertexColor, Blend::Alpha, true, false, true, true}},
    // A page marker's stand-in surface: hides what is behind it in depth, shows the camera image through.
    {"AR/SeeThrough", {Shading::Color, Blend::None, false, true, false, false}},
    {"AR/CameraBackground", {Shading::Texture, Blend::None, false, false, true, false}},
    {"AR/RegionCapture", {Shading::Texture, Blend::None, false, true, true, false}},
    // A model wearing a coloring capture: "_MainTex" sampled where "_LookupTex" sends each texel, lit.
    {"AR/CaptureLookup", {Shading::LookupLit, Blend::None, false, true, true, true}},
    {"UI/Fade", {Shading::Color, Blend::Alpha, true, false, true, true}},
    {"Particles/Additive", {Shading::VertexColor, Blend::Additive, true, false, true, true}},
    {"Particles/Alpha Blended", {Shading::VertexColor, Blend::Alpha, true, false, true, true}},
    {"Star/Surface", {Shading::StarSurface, Blend::None, false, true, true, true}},
    {"Star/Corona", {Shading::VertexColor, Blend::Additive, true, false, true, true}},
    {"Star/Simple Corona", {Shading::VertexColor, Blend::Additive, true, false, true, true}},
    {"Star/Jet", {Shading::Texture, Blend::Additive, true, false, true, true}},
    {"Star/Flare", {Shading::Texture, Blend::Additive, true, false, true, true}},
    {"Star/Prominence", {Shading::Texture, Blend::Additive, true, false, true, true}},
    {"Star/Accresion Disk", {Shading::Texture, Blend::Additive, true, false, true, true}},
};
// Twenty rows, hence ids 1 to 20. The lookups and the filler array follow this count when a row is
// added.
constexpr std::size_t kCount = sizeof kShaders / sizeof kShaders[0];

// Indexed by the id itself, without subtracting one, hence the extra entry. Entry 0 belongs to no
// row and stays null.
ShaderPrograms::Filler gFillers[kCount + 1] = {};

}  // namespace

// Exact, case-sensitive match: "Unlit/Texture", the third row, gives 3, while "standard" finds
// nothing.
ShaderId ShaderPrograms::Find(std::string_view shaderName) {
    for (std::size_t i = 0; i < kCount; ++i)
        if (kShaders[i].name == shaderName) return static_cast<ShaderId>(i + 1);
    return kNoShader;
}

bool ShaderPrograms::StateOf(ShaderId shader, const Material& material, RenderState& state) {
    // Must come before the row lookup, which would otherwise read outside the table. The state is
    // reset so that the caller does not go on with one left from an earlier draw.
    if (shader == kNoShader || shader > kCount) {
        state = RenderState{};
        return false;
    }
    // Copied, so the change below affects this draw and not the table. Only "Standard" has the Lit
    // shading: with _Mode 1 it keeps its opaque state, with 3 it blends and stops writing depth.
    state = kShaders[shader - 1].state;
    // Standard in a fade or transparent mode (_Mode 2 or 3) blends.
    if (state.shading == Shading::Lit && material.GetFloat("_Mode") >= 2) {
        state.blend = Blend::Alpha;
        state.transparent = true;
        state.depthWrite = false;
    }
    return true;
}

std::span<const std::string_view> ShaderPrograms::Names() {
    // Built on the first call and kept for the program's life, so the returned span stays valid.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> n;
        for (const auto& s : kShaders) n.push_back(s.name);
        return n;
    }();
    return names;
}

// The last filler set wins, and a null one removes it.
bool ShaderPrograms::SetFiller(std::string_view shaderName, Filler filler) {
    const ShaderId id = Find(shaderName);
    if (id == kNoShader) return false;
    gFillers[id] = filler;
    return true;
}

// The last id equals kCount and is still inside the array; anything higher gives null.
ShaderPrograms::Filler ShaderPrograms::FillerOf(ShaderId shader) { return shader <= kCount ? gFillers[shader] : nullptr; }

}  // namespace arbook
