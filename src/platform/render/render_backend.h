#pragma once
// What the engine hands a rendering backend.
//
// A frame is BeginFrame, then per camera (by depth) the resource calls that camera's draw needs and one
// DrawCamera, then EndFrame. The engine side gathers a camera's draw as a CameraDraw: target, area, clear,
// matrices and the draw items in the order they are to be drawn (the order Rendering::DrawCamera sorts
// them into, draw_source.h):
//   CameraBackground  the live camera image, behind everything
//   Mesh              a renderer with a mesh, its materials and placement
//   Particles         a particle system's live particles as camera-facing quads (world centre, size, colour)
//   UiImage / UiRawImage / UiText   UI canvas elements as screen rectangles with their look
//   UiMaskBegin / UiMaskEnd         a mask: items between them are clipped to the mask's rectangle
// The backend never sees those engine objects: the draw resolver (draw_resolver.h) turns the CameraDraw
// into CameraPackets (draw_packet.h), plain data with the same items in the same order, each material a
// built-in shader id, a render state, uniforms by slot and texture bindings (id, kind, pixels), and
// DrawCamera receives those. Effect-specific uniforms are filled by the effect (ShaderPrograms::SetFiller).
// Resources (meshes, textures, render textures, shaders) are keyed by instance id. A backend hears
// Created before an id's first use, Changed once per frame at most when its contents changed since the
// last upload, Dead (a backend that keeps copies) when the engine object was destroyed while references to
// it remain (nothing of it is drawn again), and Destroyed once when the object itself goes; ids are never
// reused.
// The recording backend (recording_render_backend.h) records all of it, the packets as the GPU backend
// receives them; a GPU backend fits behind the same calls.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/color32.h"
#include "platform/render/draw_packet.h"
#include "platform/render/rect.h"

namespace arbook {

class Camera;
class Component;
class Material;
class Mesh;
class Renderer;
class RenderTexture;
class Shader;
class Texture;
class Texture2D;
enum class CameraClearFlags;

enum class ResourceKind { Mesh, Texture, RenderTexture, Shader };
const char* ResourceKindName(ResourceKind kind);

enum class DrawKind { Mesh, Particles, CameraBackground, UiImage, UiRawImage, UiText, UiMaskBegin, UiMaskEnd };
const char* DrawKindName(DrawKind kind);

// How a UI image fills its rectangle (mirrors the UI's own enums, which the render folder cannot see).
enum class UiImageType { Simple, Sliced, Tiled, Filled };
enum class UiFillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Where text sits in its rectangle: rows upper, middle, lower; columns left, centre, right.
enum class UiTextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                          LowerLeft, LowerCenter, LowerRight };

// One particle as a camera-facing quad.
struct ParticleQuad {
    Vec3 center{0, 0, 0};  // world space
    float size = 1;        // world units across
    Color color;
};

// A UI element on a canvas, in the target's pixels (origin bottom-left).
struct UiElement {
    Rect rect;                 // the element's screen rectangle
    Color color = Color::White();
    Ref<Texture> texture;      // images: the sprite's or raw image's texture (none: plain colour)
    Rect uvRect{0, 0, 1, 1};   // the part of the texture shown (normalised)
    UiImageType type = UiImageType::Simple;
    UiFillMethod fillMethod = UiFillMethod::Radial360;
    float fillAmount = 1;
    bool fillClockwise = true;
    int fillOrigin = 0;
    bool preserveAspect = false;
    std::string text;          // text
    int fontSize = 0;
    UiTextAnchor alignment = UiTextAnchor::UpperLeft;
    bool showMaskGraphic = true;  // masks: whether the mask's own image is drawn too
    int canvasSortingOrder = 0;
    int depth = 0;             // mask nesting level of the element (0: not inside a mask)
    // The element's turn and scale (a mirror is a negative scale) and those of the elements it lies in,
    // each about its own pivot: applied to `rect`'s corners, in screen pixels.
    Mat4 transform{1.0f};
    // World text: the point it stands at, so that what is nearer the camera hides it. Other UI is drawn
    // over everything.
    bool inWorld = false;
    Vec3 worldPosition{0, 0, 0};
};

// One thing a camera draws, as the engine gathers it (engine objects; the resolver turns it into packets).
struct DrawItem {
    DrawKind kind = DrawKind::Mesh;
    // The component drawn (a renderer, particle system, graphic, camera background).
    Ref<Component> source;
    // Meshes.
    Ref<Renderer> renderer;
    Ref<Mesh> mesh;  // none for renderers that draw without a mesh
    std::vector<Ref<Material>> materials;
    Mat4 localToWorld{1.0f};
    int sortingOrder = 0;
    // Particles.
    std::vector<ParticleQuad> particles;
    // Camera background (the camera image) and UI images: the texture drawn.
    Ref<Texture> texture;
    // UI.
    UiElement ui;
};

struct CameraDraw {
    Ref<Camera> camera;
    Ref<RenderTexture> target;  // none: the screen
    int targetWidth = 0, targetHeight = 0;
    RectInt pixelRect;
    CameraClearFlags clearFlags;
    Color backgroundColor;
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    std::vector<DrawItem> items;
};

struct FrameInfo {
    int frame = 0;        // the engine's frame count
    double time = 0;      // game time
    int screenWidth = 0;  // the screen's size in pixels
    int screenHeight = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* Name() const = 0;
    // Whether the backend draws real pixels (what a recording of the screen needs).
    virtual bool DrawsPixels() const { return false; }

    virtual void BeginFrame(const FrameInfo&) {}
    virtual void EndFrame() {}
    // One camera's draw as plain data (draw_packet.h); views in it last for the call only.
    virtual void DrawCamera(const CameraPackets& draw) = 0;
    // Pixels of `rect` of a render texture (none: the screen), rows from the bottom. The rect is within it.
    virtual bool ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<Color32>& out) = 0;

    // ---- resources, keyed by instance id ----
    virtual void MeshCreated(const Mesh&) {}
    virtual void MeshChanged(const Mesh&) {}
    virtual void MeshDestroyed(ResourceId) {}
    // Textures: 2D textures (Texture2D::pixels(), Color32 rows from the bottom), camera and video pictures
    // (ExternalTexture::pixels(), WebCamTexture::CurrentFrame().pixels: a PixelBuffer, rows from the top).
    virtual void TextureCreated(const Texture&) {}
    virtual void TextureChanged(const Texture&) {}
    virtual void TextureDestroyed(ResourceId) {}
    // Render textures: storage created or released (Create/Release), and the object gone.
    virtual void RenderTextureCreated(RenderTexture&) {}
    virtual void RenderTextureReleased(RenderTexture&) {}
    virtual void RenderTextureDestroyed(ResourceId) {}
    virtual void ShaderCreated(const Shader&) {}
    virtual void ShaderChanged(const Shader&) {}
    virtual void ShaderDestroyed(ResourceId) {}
    // Whether the backend keeps copies of resources (GPU memory) that should go as soon as their objects die.
    virtual bool KeepsCopies() const { return false; }
    // For a backend that keeps copies: the engine object of a resource it was told of was destroyed, its
    // copies can go now (Destroyed follows when the object itself goes).
    virtual void ResourceDead(ResourceKind, ResourceId) {}

    // A texture's pixels were handed over (Texture2D::Apply), before the deduplicated TextureChanged.
    virtual void TextureApplied(Texture2D&) {}
    // Drop everything kept (engine reset).
    virtual void Reset() {}
};

}  // namespace arbook
