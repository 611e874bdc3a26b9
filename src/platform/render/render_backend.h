#pragma once
// What the engine hands a rendering backend. The render step gathers, per camera, everything a backend
// needs to draw it (target, area, clear, matrices, the visible renderers with their meshes, materials and
// placements); a backend draws it, keeps textures on its side and reads pixels back.
// The test backend (test_render_backend.h) records the draws; a GPU backend fits behind the same calls.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/color32.h"
#include "platform/render/rect.h"

namespace arbook {

class Camera;
class Material;
class Mesh;
class Renderer;
class RenderTexture;
class Texture2D;
enum class CameraClearFlags;

struct DrawItem {
    Ref<Renderer> renderer;
    Ref<Mesh> mesh;  // none for renderers that draw without a mesh
    std::vector<Ref<Material>> materials;
    Mat4 localToWorld{1.0f};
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

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* Name() const = 0;
    virtual void DrawCamera(const CameraDraw& draw) = 0;
    // Pixels of `rect` of a render texture (none: the screen), rows from the bottom. The rect is within it.
    virtual bool ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<Color32>& out) = 0;
    // A texture's pixels changed (Apply).
    virtual void TextureApplied(Texture2D&) {}
    virtual void RenderTextureCreated(RenderTexture&) {}
    virtual void RenderTextureReleased(RenderTexture&) {}
    // Drop everything kept (engine reset).
    virtual void Reset() {}
};

}  // namespace arbook
