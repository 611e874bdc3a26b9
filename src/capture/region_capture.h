#pragma once
// Capturing a colored area of a tracked page: a flat region mesh laid over the area takes its texture
// coordinates from where its corners fall in the camera image, is drawn with the camera image's own
// material, and an orthographic camera looking straight at it renders it flat into a texture that models
// (or other renderers) then wear. The last single capture may be kept as a shared texture for later scenes.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event_list.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/tracker/camera_background.h"
#include "platform/render/texture.h"
#include "platform/routines/routine.h"
#include "vr/scene_handoff.h"

namespace arbook {

namespace region_capture {
// The capture texture coordinate of a viewport point of the AR camera, scaled from the screen into the
// camera image by (kx, ky), then mirrored and swapped as the designer asked.
Vec2 RegionUv(Vec2 viewport, float kx, float ky, bool flipX, bool flipY, bool rotate90);
// Scale from screen to camera-image coordinates for a background whose largest viewport coordinate is
// `largest` (centred, overhanging both sides equally). False where the background gives no usable scale.
bool BackgroundScale(float largest, float& k);
// The capture texture's size for a render camera of world scale (sx, sy): the longer side `resolution`.
void CaptureSize(float sx, float sy, int resolution, int& width, int& height);
}  // namespace region_capture

class RegionCapture : public Behaviour {
public:
    // ---- designer-set ----
    Ref<Camera> arCamera;
    Ref<GameObject> backgroundPlane;
    Ref<Camera> renderCamera;
    int textureResolution = 512;
    std::vector<Ref<Renderer>> renderersToTarget;
    bool checkOutOfBounds = false;
    bool flipX = false, flipY = false, rotate90 = false;
    bool writeToDisk = false;
    EventList onOutOfBounds, onReturnInBounds;

    // The last copied single capture, shared with other scenes (they may destroy it); kept with what
    // passes between scenes.
    static inline constinit Ref<Texture2D>& savedTexture = SceneHandoff::Current().savedTexture;

    // ---- state ----
    bool isInit = false;
    Ref<Material> backgroundMaterial;
    Ref<Material> regionCaptureMaterial;
    Ref<RenderTexture> renderTexture;
    int textureResolutionX = 0, textureResolutionY = 0;
    bool isRenderingTexture = false;
    float tickTime = 0;
    bool planeIsOutOfBounds = false;
    bool outOfBoundsState = false;
    Ref<Mesh> regionMesh;
    std::vector<Vec3> vertices;
    std::vector<Vec2> uvs;
    float kx = 1, ky = 1;

    void BeginRenderingToTexture();
    void StopRenderingToTexture();
    void RenderSingleFrame();

    // The region's texture coordinates for the AR camera as it is now (run before each of its renders).
    void MeshUpdate();
    void FindBackgroundPlaneBounds(const Ref<GameObject>& plane);
    void SetRenderData();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;
    void Update() override;

private:
    Routine InitRoutine();
    Routine SingleFrameRoutine();
    void ReportBounds();
    // False while the page the region lies on is not tracked.
    bool PageTracked() const;
    void TargetRenderers();
    int preRenderToken_ = 0;
    bool warnedScale_ = false;
};

// Keeps a background plane over the area the camera image covers on the AR camera's screen (aspect kept,
// the overflow cropped evenly, as the renderer draws it) and its material showing the camera image, so a
// region capture can read both. Its own renderer stays off: the camera background itself is drawn behind.
class CameraBackgroundPlane : public Behaviour {
public:
    Ref<Camera> arCamera;
    float distance = 10;  // from the camera, along its forward

    void LateUpdate() override;
    // Places the plane now (tests, and the first frame).
    void Fit();

private:
    // The scene's camera background, looked up again only once it is gone or switched off (not every frame).
    Ref<CameraBackgroundBehaviour> background_;
};

// Hands a model's renderers to a region capture: a model shown through a ModelInstance makes its renderers
// when it wakes, so scene data cannot name them; this adds every renderer below its object (inactive ones
// too) to the capture's renderersToTarget. With a lookup texture (made by tools/make_coloring_lookup for
// the model and its page), the renderers' own materials draw the capture through it ("AR/CaptureLookup"),
// so parts the page does not show, and the drawing's lines, take the colour of the nearest printed region.
class CaptureReceiver : public Behaviour {
public:
    Ref<RegionCapture> regionCapture;
    Ref<Texture2D> lookupTexture;  // none: the renderers read the capture where their coordinates point

    void Awake() override;
};

}  // namespace arbook
