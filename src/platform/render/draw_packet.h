#pragma once
// What a rendering backend draws a camera from: plain values, ids and views of pixel and vertex data,
// resolved from the engine's objects (materials, textures, meshes, renderers) by the draw resolver
// (draw_resolver.h) before the backend sees the camera. A backend reads no engine object.
//
// CameraPackets   one camera: target, area, clear, matrices, time, then
//   items         one ItemPacket per draw item, in the engine's draw order (render_backend.h)
//   materials     one MaterialPacket per material of an item (a mesh without one has the default material;
//                 particles without one have a packet of no material): items[i] owns the materials
//                 firstMaterial .. firstMaterial + materialCount - 1, in the renderer's order
// A MaterialPacket is the material as a draw: which built-in shader (ShaderId; kNoShader when none draws
// its shader), its render state (shading, blend, queue, depth, colour writes, cull), its uniforms by slot
// and its textures by unit (TextureBinding: id, kind, size, sampling and the pixels to upload).
// Views (spans, strings, pixels) point into engine data that stays put for the DrawCamera call only.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/pixel_buffer.h"
#include "platform/render/bounds.h"
#include "platform/render/color32.h"
#include "platform/render/rect.h"
#include "platform/render/texture.h"

namespace arbook {

struct ParticleQuad;
struct UiElement;
enum class CameraClearFlags;
enum class DrawKind;

using ResourceId = std::uint64_t;  // the engine object's instance id

// A texture as a draw reads it (TextureKind, texture.h, says where its pixels are).
struct TextureBinding {
    ResourceId id = 0;  // 0: none
    TextureKind kind = TextureKind::None;
    int width = 0, height = 0;  // the texture's size (pictures have their own in `picture`)
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
    bool mipmaps = false;
    unsigned version = 0;              // its contents' version (Texture::contentVersion)
    const Color32* pixels = nullptr;   // Texture2D: null while it holds no full set of pixels
    const PixelBuffer* picture = nullptr;  // External, Camera: the current picture, null while there is none
};

// The fragment work of a built-in shader.
enum class Shading : std::uint8_t {
    Error = 0,        // flat magenta: no built-in program draws the material's shader
    Color = 1,        // the Color uniform
    Texture = 2,      // texture x Color
    Lit = 3,          // texture x Color, lit by one light from above-left plus ambient
    StarSurface = 4,  // Color and Color2 mixed by moving spots, with a rim (Params)
    VertexColor = 5,  // texture x Color x vertex colour (particles, UI)
    LookupLit = 6,    // as Lit, the texture read where the lookup texture (unit 1) sends each texel
};
enum class Blend : std::uint8_t { None, Alpha, Additive };
enum class Cull : std::uint8_t { Off, Back, Front };

struct RenderState {
    Shading shading = Shading::Error;
    Blend blend = Blend::None;
    bool transparent = false;  // drawn after the opaque ones, back to front
    bool depthWrite = true;
    bool colorWrite = true;
    bool tinted = false;       // the material's "_Color" multiplies (only for shaders that declare it)
    Cull cull = Cull::Off;
    bool depthTest = true;
    bool operator==(const RenderState&) const = default;
};

// Uniforms by slot; what a slot means to a shading is its own (effects fill theirs, shader_inputs.h).
enum class UniformSlot : std::uint8_t {
    Color,   // the tint: "_Color" (when tinted) with "_Alpha" in its alpha; white otherwise
    Color2,  // a second colour (the star's spots)
    TexSt,   // the main texture's scale (x, y) and offset (z, w)
    Params,  // four numbers of the shading (the star: rim, flow speed, spots, single colour)
};
constexpr std::size_t kUniformSlots = 4;
struct DrawUniforms {
    std::array<Vec4, kUniformSlots> slots{Vec4{1, 1, 1, 1}, Vec4{0, 0, 0, 0}, Vec4{1, 1, 0, 0}, Vec4{0, 0, 0, 0}};
    Vec4& operator[](UniformSlot s) { return slots[static_cast<std::size_t>(s)]; }
    const Vec4& operator[](UniformSlot s) const { return slots[static_cast<std::size_t>(s)]; }
};

// Texture units of a material draw.
enum class TextureUnit : std::uint8_t { Main, Lookup };
constexpr std::size_t kTextureUnits = 2;

using ShaderId = std::uint16_t;  // a built-in shader (shader_programs.h); kNoShader: none draws it
constexpr ShaderId kNoShader = 0;

struct MaterialPacket {
    std::uint32_t item = 0;   // the ItemPacket it belongs to
    ResourceId material = 0;  // 0: no material (particles' soft spots)
    std::string_view materialName;
    std::string_view shaderName;  // the material's shader by name ("" without one)
    ShaderId shader = kNoShader;
    RenderState state;
    DrawUniforms uniforms;
    std::array<TextureBinding, kTextureUnits> textures;
    const TextureBinding& texture(TextureUnit u) const { return textures[static_cast<std::size_t>(u)]; }
};

struct MeshView {
    ResourceId id = 0;  // 0: none
    unsigned version = 0;
    Bounds bounds;  // in the mesh's own space
    std::span<const Vec3> vertices, normals;
    std::span<const Vec2> uv;
    std::span<const int> triangles;
};

struct ItemPacket {
    DrawKind kind{};
    std::string_view object;  // the drawn component's object's name
    MeshView mesh;            // meshes
    Mat4 localToWorld{1.0f};
    int sortingOrder = 0;
    std::span<const ParticleQuad> particles;
    const UiElement* ui = nullptr;  // UI: the element's look (its texture is `texture`)
    TextureBinding texture;         // camera background and UI images
    std::uint32_t firstMaterial = 0, materialCount = 0;
};

// Packets are copied as plain bytes (the recording backend keeps them).
static_assert(std::is_trivially_copyable_v<ItemPacket> && std::is_trivially_copyable_v<MaterialPacket>);

struct CameraPackets {
    std::string_view camera;  // the camera object's name ("" for the screen without a camera)
    ResourceId target = 0;    // the render texture drawn into; 0: the screen
    int targetDepthBits = 24;
    std::vector<Color32>* targetPixels = nullptr;  // the render texture's storage in memory (CPU backends)
    int targetWidth = 0, targetHeight = 0;
    RectInt pixelRect;
    CameraClearFlags clearFlags{};
    Color backgroundColor;
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    float time = 0;  // game time (moving shadings)
    std::vector<ItemPacket> items;
    std::vector<MaterialPacket> materials;
    std::span<const MaterialPacket> MaterialsOf(const ItemPacket& i) const {
        return {materials.data() + i.firstMaterial, i.materialCount};
    }
};

}  // namespace arbook
