#pragma once
// The photo booth: the phone's camera full-width on a canvas under a decorative overlay the child drags
// and pinches; a photo of the composition is previewed, then retaken or saved into the gallery.
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/render/webcam_texture.h"
#include "platform/routines/routine.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace arbook {

namespace photo_booth {
// A video rotation snapped to the nearest of 0, 90, 180, 270 (a tie takes the first of them).
int SnapRotation(float degrees);
// The feed's picture at the canvas's width W: W x W * th / tw (as the booth computes it).
Vec2 FeedImageSize(float canvasWidth, float feedWidth, float feedHeight);
// The overlay's scale after a pinch step, held within 0.2 .. 3 (x decides).
Vec3 ClampOverlayScale(Vec3 scale);
}  // namespace photo_booth

class BetterPhotoBooth : public Behaviour {
public:
    std::string albumName = "My Album";
    std::string savedImageName = "image";
    Ref<RectTransform> photoBoothCanvas;
    Ref<RawImage> webcamImage;
    Ref<Camera> photoBoothCamera;
    bool canSwitchCameras = true;
    Ref<WebCamTexture> wcTex;
    int wcTexIndex = 0;

    bool HasMultipleCameras() const;

    // Code only (two arguments are more than a scene-data call carries); the manager calls it.
    void OpenCamera(bool preferFrontFacing, const std::function<void()>& onPermissionsDeclined);
    void CloseCamera();
    void CycleCameras();
    // A new texture of the booth camera's picture; the caller owns it.
    Ref<Texture2D> TakePhoto();
    void WriteTextureToGallery(const Ref<Texture2D>& tex);

    void Awake() override;
    void OnDestroy() override;

private:
    bool CameraAuthorized();
    void SetWebCamTexture();
    void StopFeed();
    Routine CoolDown();
    Routine Layout();
};

class PhotoBoothManager : public Behaviour {
public:
    Ref<BetterPhotoBooth> betterPhotoBooth;
    Ref<Texture2D> photoCache;
    Ref<GameObject> photoPreview;
    Ref<RawImage> photoPreviewImage;
    Ref<GameObject> overlayMenu;
    Ref<Image> overlayImage;

    void ButtonSFX();
    void LoadScene(const std::string& sceneName);
    void TakePhoto();
    void RetakePhoto();
    void SavePhoto();
    void OpenOverlayMenu();
    void SetOverlay(const Ref<Sprite>& sprite);
    // A chooser button's form of SetOverlay (scene data passes objects, not pictures): the sprite of the
    // image on that object.
    void SetOverlayOf(const Ref<GameObject>& choice);

    void Start() override;
};

class PhotoBoothOverlay : public Behaviour {
public:
    Vec3 dragOffset{0, 0, 0};
    Ref<Camera> mainCamera;
    float orthoZoomSpeed = 0.01f;

    void OnBeginDrag();
    void OnDrag();

    void Awake() override;
    void Update() override;
};

class photoInstructionsManager : public Behaviour {
public:
    void gotoScene(const std::string& sceneName);
};

}  // namespace arbook
