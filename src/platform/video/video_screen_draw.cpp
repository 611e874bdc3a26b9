/*
 * Offers the pictures of prepared video players to the render step as camera backgrounds. Both
 * collecting calls go through one filter over the enabled players, with a null camera standing for
 * the bare screen.
 */
#include "platform/video/video_screen_draw.h"

#include "platform/render/camera.h"
#include "platform/render/rendering.h"
#include "platform/video/video_player.h"

namespace arbook {
namespace {

class VideoScreenDraws : public DrawSource {
public:
    void CollectDraws(Camera& camera, bool overlay, std::vector<DrawItem>& out) override {
        Collect(&camera, overlay, out);
    }
    void CollectScreenDraws(std::vector<DrawItem>& out) override {
        Collect(nullptr, true, out);
    }

private:
    static void Collect(Camera* camera, bool overlay, std::vector<DrawItem>& out) {
        for (VideoPlayer* p : EnabledList<VideoPlayer>::Items()) {
            if (!p->IsAlive() || !p->isActiveAndEnabled() || p->renderMode == VideoRenderMode::APIOnly) continue;
            // A player with a target matches that camera alone, so never the bare screen; one
            // without a target follows the overlay flag, which the screen pass sets to true.
            const bool mine = p->targetCamera ? camera && p->targetCamera.get() == camera : overlay;
            const Ref<ExternalTexture>& picture = p->externalTexture();
            if (!mine || !p->isPrepared() || !picture || !picture->pixels()) continue;
            DrawItem& item = out.emplace_back();
            item.kind = DrawKind::CameraBackground;
            item.source = Ref<Component>(p);
            item.texture = picture;
        }
    }
};

}  // namespace

void InstallVideoScreenDraws() {
    static VideoScreenDraws source;
    Rendering::AddDrawSource(&source);
}

}  // namespace arbook
