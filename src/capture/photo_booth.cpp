/*
 * Runs the booth from camera feed to saved picture. PhotoBoothManager opens the front camera
 * through BetterPhotoBooth, whose SetWebCamTexture starts a feed and lays it out at the end of the
 * frame. TakePhoto renders the booth camera into a texture that the manager keeps in photoCache
 * while it is previewed; RetakePhoto destroys it, and SavePhoto writes it out first.
 * PhotoBoothOverlay scales and moves its own object from touch input, independently of the feed.
 */
#include "capture/photo_booth.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/audio/audio_toolkit.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/device/gallery_saver.h"
#include "platform/device/input.h"
#include "platform/device/permissions.h"
#include "platform/render/render_texture.h"

namespace arbook {

namespace photo_booth {

// The strict comparison leaves a tie with the earlier angle. For 100 the differences are 100, 10,
// 80 and 170, so 90 wins.
int SnapRotation(float degrees) {
    constexpr std::array<int, 4> kAngles = {0, 90, 180, 270};
    int best = 0;
    for (int a : kAngles)
        if (std::abs(degrees - static_cast<float>(a)) < std::abs(degrees - static_cast<float>(best))) best = a;
    return best;
}

// Adds to the feed's height the share by which its width has to grow. A 640 x 480 feed on a canvas
// 1080 wide gives 440 / 640 * 480 + 480 = 810, the same as 1080 * 480 / 640. A feed without a
// width gets height 0 instead of a division by zero.
Vec2 FeedImageSize(float canvasWidth, float feedWidth, float feedHeight) {
    if (feedWidth <= 0) return {canvasWidth, 0};
    return {canvasWidth, (canvasWidth - feedWidth) / feedWidth * feedHeight + feedHeight};
}

// Only x is tested, and a clamped result has equal x and y and a z of 1: an x of 3.4 gives 3, 3,
// 1. A scale within the range comes back unchanged, z included.
Vec3 ClampOverlayScale(Vec3 scale) {
    if (scale.x <= 0.2f) return {0.2f, 0.2f, 1};
    if (scale.x > 3) return {3, 3, 1};
    return scale;
}

}  // namespace photo_booth

// ---- BetterPhotoBooth ----

void BetterPhotoBooth::Awake() { gameObject()->SetActive(false); }

// The device camera must not keep running once the booth is gone.
void BetterPhotoBooth::OnDestroy() { StopFeed(); }

bool BetterPhotoBooth::HasMultipleCameras() const { return WebCamTexture::devices().size() > 1; }

bool BetterPhotoBooth::CameraAuthorized() {
    switch (Permissions::Check(Permissions::kCamera)) {
        case PermissionStatus::Granted: return true;
        case PermissionStatus::Denied: return false;
        // The user is asked only while the permission is undecided; an earlier refusal counts as a
        // no without a new request.
        case PermissionStatus::ShouldAsk: return Permissions::Request(Permissions::kCamera) == PermissionResult::Granted;
    }
    return false;
}

void BetterPhotoBooth::OpenCamera(bool preferFrontFacing, const std::function<void()>& onPermissionsDeclined) {
    if (!CameraAuthorized()) {
        if (onPermissionsDeclined) onPermissionsDeclined();
        return;
    }
    const auto devices = WebCamTexture::devices();
    if (devices.empty()) return;
    // Awake left the object inactive, so it is switched on before SetWebCamTexture starts its
    // routines on it.
    gameObject()->SetActive(true);
    // Device 0 is the fallback when no camera faces the preferred way.
    wcTexIndex = 0;
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (devices[i].isFrontFacing == preferFrontFacing) {
            wcTexIndex = static_cast<int>(i);
            break;
        }
    SetWebCamTexture();
}

void BetterPhotoBooth::StopFeed() {
    if (wcTex) wcTex->Stop();
}

void BetterPhotoBooth::SetWebCamTexture() {
    if (!canSwitchCameras) return;
    const auto devices = WebCamTexture::devices();
    // The device list is read afresh on each call, so an index chosen earlier is checked against
    // it again.
    if (wcTexIndex < 0 || wcTexIndex >= static_cast<int>(devices.size())) return;
    StopFeed();
    wcTex = WebCamTexture::New(devices[static_cast<std::size_t>(wcTexIndex)].name);
    if (webcamImage) webcamImage->texture = wcTex;
    wcTex->Play();
    StartRoutine(CoolDown());
    StartRoutine(Layout());
}

// For one second after a switch canSwitchCameras is false, and both CycleCameras and
// SetWebCamTexture return at once, so quick taps cannot restart the camera over and over.
Routine BetterPhotoBooth::CoolDown() {
    canSwitchCameras = false;
    co_await kOneSecond;
    canSwitchCameras = true;
}

Routine BetterPhotoBooth::Layout() {
    co_await EndOfFrame{};
    // Checked after the wait, since either may have been dropped by the end of the frame.
    if (!wcTex || !webcamImage) co_return;
    const float r = static_cast<float>(wcTex->videoRotationAngle());
    Transform* image = webcamImage->transform();
    image->SetLocalEulerAngles({0, 0, -r});
    const int snapped = photo_booth::SnapRotation(r);
    float w = 0;
    if (photoBoothCanvas) {
        const Rect canvas = photoBoothCanvas->rect();
        // At 90 or 270 the image lies on its side, so its own width runs along the canvas's
        // height. On a 1080 x 1920 canvas a 1280 x 720 feed turned by 90 gets w = 1920 and a size
        // of 1920 x 1080, which fills the canvas once it is turned.
        w = (snapped == 90 || snapped == 270) ? canvas.height : canvas.width;
    }
    const Vec2 size = photo_booth::FeedImageSize(w, static_cast<float>(wcTex->width()), static_cast<float>(wcTex->height()));
    if (auto rt = webcamImage->GetComponent<RectTransform>()) rt->sizeDelta = size;
    const auto devices = WebCamTexture::devices();
    const bool front = wcTexIndex < static_cast<int>(devices.size()) && devices[static_cast<std::size_t>(wcTexIndex)].isFrontFacing;
    // A front camera is mirrored left to right, as in a mirror; a feed that arrives upside down is
    // flipped back through y.
    image->SetLocalScale({front ? -1.0f : 1.0f, wcTex->videoVerticallyMirrored() ? -1.0f : 1.0f, 1});
}

void BetterPhotoBooth::CycleCameras() {
    if (!canSwitchCameras) return;
    const auto count = static_cast<int>(WebCamTexture::devices().size());
    // Zero devices would make the remainder below divide by zero. With two cameras, index 1 goes
    // to 2 % 2 = 0.
    if (count == 0) return;
    wcTexIndex = (wcTexIndex + 1) % count;
    SetWebCamTexture();
}

void BetterPhotoBooth::CloseCamera() {
    StopFeed();
    wcTexIndex = 0;
    gameObject()->SetActive(false);
}

Ref<Texture2D> BetterPhotoBooth::TakePhoto() {
    if (!photoBoothCamera) return {};
    const int w = photoBoothCamera->pixelWidth(), h = photoBoothCamera->pixelHeight();
    if (w < 1 || h < 1) return {};
    auto rt = RenderTexture::New(w, h, 24, RenderTextureFormat::ARGB32);
    photoBoothCamera->targetTexture = rt;
    photoBoothCamera->Render();
    // ReadPixels copies from the active render texture, so it has to be set before the read and
    // after the camera has drawn into it.
    RenderTexture::active = rt;
    auto photo = Texture2D::New(w, h);
    photo->name = "Photo";
    photo->ReadPixels(Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
    photo->Apply();
    // The camera and the active slot let go of the texture before it is released, so neither is
    // left pointing at a destroyed target.
    photoBoothCamera->targetTexture.Reset();
    RenderTexture::active.Reset();
    rt->Release();
    Engine::Get().Destroy(rt.get());
    return photo;
}

void BetterPhotoBooth::WriteTextureToGallery(const Ref<Texture2D>& tex) {
    if (!tex) return;
    // The saver numbers the photos in place of "{0}" and logs a failure itself; the booth reports nothing.
    GallerySaver::SaveImageToGallery(tex->EncodeToPNG(), albumName, savedImageName + " {0}.png");
}

// ---- PhotoBoothManager ----

void PhotoBoothManager::Start() {
    if (AudioToolkit::IsPlaying("menuMusic")) AudioToolkit::Stop("menuMusic");
    // The empty callback means that a refused permission just leaves the booth closed.
    if (betterPhotoBooth) betterPhotoBooth->OpenCamera(true, {});
}

void PhotoBoothManager::ButtonSFX() { AudioToolkit::Play("btn"); }

void PhotoBoothManager::LoadScene(const std::string& sceneName) { Engine::Get().LoadScene(sceneName); }

void PhotoBoothManager::TakePhoto() {
    if (!betterPhotoBooth) return;
    photoCache = betterPhotoBooth->TakePhoto();
    if (photoPreviewImage) photoPreviewImage->texture = photoCache;
    if (photoPreview) photoPreview->SetActive(true);
}

void PhotoBoothManager::RetakePhoto() {
    // The manager owns the texture TakePhoto handed over, so it destroys it here along with its
    // own reference.
    if (photoCache) Engine::Get().Destroy(photoCache.get());
    photoCache.Reset();
    if (photoPreview) photoPreview->SetActive(false);
    if (photoPreviewImage) photoPreviewImage->texture.Reset();
}

void PhotoBoothManager::SavePhoto() {
    // The photo has to be written before RetakePhoto destroys it.
    if (betterPhotoBooth) betterPhotoBooth->WriteTextureToGallery(photoCache);
    RetakePhoto();
}

void PhotoBoothManager::OpenOverlayMenu() {
    if (overlayMenu) overlayMenu->SetActive(true);
}

void PhotoBoothManager::SetOverlay(const Ref<Sprite>& sprite) {
    if (overlayImage) overlayImage->sprite = sprite;
    if (overlayMenu) overlayMenu->SetActive(false);
}

void PhotoBoothManager::SetOverlayOf(const Ref<GameObject>& choice) {
    auto image = choice ? choice->GetComponent<Image>() : Ref<Image>();
    if (!image) {
        Log::Error("PhotoBoothManager: the overlay choice has no image to show");
        return;
    }
    SetOverlay(image->sprite);
}

// ---- PhotoBoothOverlay ----

void PhotoBoothOverlay::Awake() { mainCamera = Camera::main(); }

void PhotoBoothOverlay::Update() {
    if (Input::touchCount() < 2) return;
    const Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    // Each touch's last position is its current one less its delta, which gives the finger
    // distance one frame ago.
    const float previous = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
    const float current = glm::length(a.position - b.position);
    Transform* t = transform();
    Vec3 s = t->localScale();
    // Positive when the fingers move apart. At a speed of 0.005, spreading them by 40 adds 0.2 to
    // both x and y.
    const float change = -(previous - current) * orthoZoomSpeed;
    s.x += change;
    s.y += change;
    s = photo_booth::ClampOverlayScale(s);
    t->SetLocalScale(s);
    // The next step's speed follows the size just reached, so a pinch changes a large overlay by
    // more than a small one: scale 1 gives 0.005 and scale 2 gives 0.01.
    orthoZoomSpeed = s.x * 0.5f * 0.01f;
}

void PhotoBoothOverlay::OnBeginDrag() {
    if (!mainCamera) mainCamera = Camera::main();
    if (!mainCamera) return;
    Vec3 pointer = Input::mousePosition();
    pointer.z = 0;
    // Keeps the gap between the overlay's position and the finger, so that OnDrag does not make it
    // jump to the finger.
    dragOffset = transform()->position() - mainCamera->ScreenToWorldPoint(pointer);
}

void PhotoBoothOverlay::OnDrag() {
    if (!mainCamera) mainCamera = Camera::main();
    if (!mainCamera) return;
    Vec3 pointer = Input::mousePosition();
    pointer.z = 0;
    const Vec3 p = mainCamera->ScreenToWorldPoint(pointer) + dragOffset;
    Transform* t = transform();
    t->SetPosition({p.x, p.y, 0});
    // The local z is set last and is the one that holds, so the overlay stays in its parent's
    // plane even when that does not lie at world depth 0.
    Vec3 local = t->localPosition();
    local.z = 0;
    t->SetLocalPosition(local);
}

// ---- photoInstructionsManager ----

void photoInstructionsManager::gotoScene(const std::string& sceneName) {
    AudioToolkit::Play("Item1A");
    Engine::Get().LoadScene(sceneName);
}

}  // namespace arbook
