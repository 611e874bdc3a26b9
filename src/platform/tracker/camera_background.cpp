#include "platform/tracker/camera_background.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/render/camera.h"
#include "platform/render/rendering.h"

namespace arbook {

namespace {
const std::vector<CameraBackgroundBehaviour*>& Listed() { return EnabledList<CameraBackgroundBehaviour>::Items(); }
class BackgroundDrawSource : public DrawSource {
public:
    void CollectDraws(Camera& camera, bool, std::vector<DrawItem>& out) override {
        if (Listed().empty()) return;
        GameObject* cameraObject = camera.gameObject();
        // Asked once per camera, and only of a camera tagged as the main one (the tag is cheap to compare).
        int isMain = -1;
        for (CameraBackgroundBehaviour* b : Listed()) {
            if (!b->IsAlive() || !b->isActiveAndEnabled() || !b->TextureCreated()) continue;
            if (b->gameObject() != cameraObject) {
                if (b->HasOwnCamera()) continue;
                if (isMain < 0)
                    isMain = cameraObject && cameraObject->CompareTag("MainCamera") && Camera::main().get() == &camera;
                if (!isMain) continue;
            }
            DrawItem& item = out.emplace_back();
            item.kind = DrawKind::CameraBackground;
            item.source = Ref<Component>(b);
            item.texture = b->texture();
        }
    }
};

}  // namespace

void InstallCameraBackgroundDrawSource() {
    static BackgroundDrawSource source;
    Rendering::AddDrawSource(&source);
}

CameraBackgroundBehaviour::CameraBackgroundBehaviour() : texture_(ExternalTexture::New("CameraBackground")) {}

void CameraBackgroundBehaviour::UpdateFrame(const TrackingState& state) {
    if (!isActiveAndEnabled()) return;
    const TrackerFrame& image = state.image;
    if (image.empty() || image.pixels->format() != PixelFormat::RGBA8) return;
    texture_->SetPixels(image.pixels);  // the same buffer as before: nothing changes, nothing is uploaded
    frameIndex_ = image.index;
    FollowTheLens(image);
}

void CameraBackgroundBehaviour::FollowTheLens(const TrackerFrame& image) {
    // The camera showing the picture must see what the lens saw, or the pages' models sit off their pages: its
    // vertical field of view is that of the picture's rows left on screen once the picture fills the view
    // (aspect kept, the overflow cropped evenly, as the backend draws it). Turned pictures are left alone.
    if (!image.intrinsics.known() || image.rotation != 0) return;
    Ref<Camera> camera = DrawingCamera();
    if (!camera || camera->orthographic || camera->targetTexture) return;
    const float aspect = camera->aspect();
    if (!(aspect > 0)) return;
    const float rows = std::min(static_cast<float>(image.pixels->height()), image.pixels->width() / aspect);
    camera->fieldOfView = 2 * std::atan(rows / 2 / image.intrinsics.fy) * math::kRad2Deg;
}

Ref<Camera> CameraBackgroundBehaviour::DrawingCamera() const {
    GameObject* go = gameObject();
    return go && HasOwnCamera() ? go->GetComponent<Camera>() : Camera::main();
}

const std::vector<std::uint8_t>& CameraBackgroundBehaviour::pixels() const {
    static const std::vector<std::uint8_t> none;
    return texture_->pixels() ? texture_->pixels()->bytes() : none;
}

const std::vector<CameraBackgroundBehaviour*>& CameraBackgroundBehaviour::Enabled() { return Listed(); }

bool CameraBackgroundBehaviour::HasOwnCamera() const {
    // Looked up again only when the object's components changed: the render step asks every frame.
    GameObject* go = gameObject();
    return go && ownCamera_.Get(*go);
}

void CameraBackgroundBehaviour::OnEnable() { listed_.Join(this); }

void CameraBackgroundBehaviour::OnDisable() { listed_.Leave(this); }

CameraBackgroundBehaviour::~CameraBackgroundBehaviour() { listed_.Leave(this); }

}  // namespace arbook
