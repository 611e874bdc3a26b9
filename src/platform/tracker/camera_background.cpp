#include "platform/tracker/camera_background.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/rendering.h"

namespace arbook {

namespace {
std::vector<CameraBackgroundBehaviour*>& Listed() {
    static std::vector<CameraBackgroundBehaviour*> listed;
    return listed;
}
class BackgroundDrawSource : public DrawSource {
public:
    void CollectDraws(Camera& camera, bool, std::vector<DrawItem>& out) override {
        Ref<Camera> main;
        bool mainAsked = false;
        for (CameraBackgroundBehaviour* b : Listed()) {
            if (!b->IsAlive() || !b->isActiveAndEnabled() || !b->TextureCreated()) continue;
            Ref<Camera> own = b->GetComponent<Camera>();
            if (!own) {
                if (!mainAsked) main = Camera::main(), mainAsked = true;
                own = main;
            }
            if (own.get() != &camera) continue;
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
}

const std::vector<std::uint8_t>& CameraBackgroundBehaviour::pixels() const {
    static const std::vector<std::uint8_t> none;
    return texture_->pixels() ? texture_->pixels()->bytes() : none;
}

const std::vector<CameraBackgroundBehaviour*>& CameraBackgroundBehaviour::Enabled() { return Listed(); }

void CameraBackgroundBehaviour::OnEnable() {
    if (!listed_) Listed().push_back(this);
    listed_ = true;
}

void CameraBackgroundBehaviour::OnDisable() {
    if (!listed_) return;
    std::erase(Listed(), this);
    listed_ = false;
}

CameraBackgroundBehaviour::~CameraBackgroundBehaviour() { OnDisable(); }

}  // namespace arbook
