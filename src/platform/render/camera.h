#pragma once
// Cameras. Left-handed, Y up, Z forward: a camera looks along its transform's forward.
// Viewport coordinates run 0..1 over the camera's rectangle (0, 0 bottom-left); screen coordinates are
// pixels from the bottom-left of the target (the target texture, else the screen). Viewport and screen
// points carry the distance in front of the camera (along its forward) as z: positive in front.
//
// Every frame the render step draws each enabled camera on an active object, in order of depth (then
// of enabling). Before a camera draws, the global Camera::onPreRender listeners run, then the
// IPreRender hooks of the camera object's enabled components; after it, IPostRender hooks and
// Camera::onPostRender. Render() draws a camera once, at once, even when it is disabled.
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_cache.h"
#include "platform/core/math.h"
#include "platform/render/rect.h"
#include "platform/render/render_texture.h"

namespace arbook {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera;

// Listeners owned by an object; a listener whose owner died is dropped, never called.
class CameraEvent {
public:
    using Fn = std::function<void(Camera&)>;
    // Returns a token for Remove.
    int Add(Object* owner, Fn fn);
    void Remove(int token);
    void Invoke(Camera& camera);
    void Clear() { listeners_.clear(); }
    std::size_t size() const { return listeners_.size(); }

private:
    struct Listener {
        int token;
        Ref<Object> owner;
        bool hasOwner;
        Fn fn;
    };
    std::vector<Listener> listeners_;
    int next_ = 1;
};

// Implemented by components that want to hear when the camera on their own object draws.
class IPreRender {
public:
    virtual ~IPreRender() = default;
    virtual void OnPreRender() = 0;
};
class IPostRender {
public:
    virtual ~IPostRender() = default;
    virtual void OnPostRender() = 0;
};

class Camera : public Behaviour {
public:
    // A new camera's background, and the colour of a screen no camera draws on.
    static constexpr Color kDefaultBackground{0.19f, 0.30f, 0.47f, 0.0f};

    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = kDefaultBackground;
    // Normalised viewport rectangle on the target.
    Rect rect{0, 0, 1, 1};
    // Draw into this texture instead of the screen.
    Ref<RenderTexture> targetTexture;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    int cullingMask = -1;  // bit n: layer n is drawn
    float depth = 0;       // lower draws first

    // Pixel area on the target; its size is pixelWidth x pixelHeight.
    RectInt pixelRect() const;
    int pixelWidth() const { return pixelRect().width; }
    int pixelHeight() const { return pixelRect().height; }
    float aspect() const;
    // Size in pixels of what the camera draws on (target texture or screen).
    void TargetSize(int& width, int& height) const;

    // View space is left-handed (x right, y up, z forward); the projection maps it to clip space
    // x, y, z in -1..1 with w = the depth. P[0][0] and P[1][1] are the cotangents of the half angles.
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    void SetProjectionMatrix(const Mat4& m);
    void ResetProjectionMatrix();

    Vec3 WorldToViewportPoint(const Vec3& world) const;
    // The same with the camera's two matrices taken once, for callers that project many points.
    static Vec3 ViewportPointOf(const Mat4& worldToCamera, const Mat4& projection, const Vec3& world);
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewport) const;

    // Draw once now.
    void Render();

    // The enabled camera on an active object tagged "MainCamera" (the first enabled), or none.
    static Ref<Camera> main();
    // Enabled cameras on active objects, in the order they became so.
    static std::vector<Ref<Camera>> allCameras();
    static int allCamerasCount();
    // The camera drawing right now (inside before/after render notifications), or none.
    static Ref<Camera> current();

    static inline CameraEvent onPreRender;
    static inline CameraEvent onPostRender;

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

    // Statics back to their start (test fixtures).
    static void ResetStatics();

private:
    friend class Rendering;
    static void SetCurrent(const Ref<Camera>& c);
    // Whether the camera's object has before/after render hooks (the render step asks every draw).
    HasComponentCache<IPreRender> preHooks_;
    HasComponentCache<IPostRender> postHooks_;
    bool customProjection_ = false;
    Mat4 projection_{1.0f};
    bool listed_ = false;
};

}  // namespace arbook
