#include "platform/render/rendering.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/draw_resolver.h"
#include "platform/render/render_resources.h"
#include "platform/render/renderer.h"

namespace arbook {

namespace {

std::unique_ptr<RenderBackend>& Current() {
    static std::unique_ptr<RenderBackend> backend = std::make_unique<RecordingRenderBackend>();
    return backend;
}

std::vector<DrawSource*>& Sources() {
    static std::vector<DrawSource*> sources;
    return sources;
}

// Outside the view when all eight corners of the mesh's box lie beyond one clip plane. The box is taken
// in clip space straight from the mesh's own bounds: one matrix for the eight corners, and no world box
// around a turned one.
bool OutsideFrustum(const Bounds& local, const Mat4& modelViewProjection) {
    Vec4 corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = modelViewProjection * Vec4(local.Corner(i), 1.0f);
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            bool allOut = true;
            for (const auto& c : corners)
                if (side * c[axis] <= c.w) {
                    allOut = false;
                    break;
                }
            if (allOut) return true;
        }
    return false;
}

template <class Hook, class Call>
void RunHooks(Camera& camera, const char* step, Call call) {
    GameObject* go = camera.gameObject();
    if (!go) return;
    // A copy of the list, so a hook may add or remove components during the walk. Each one's state
    // is tested just before its call, because an earlier hook may have destroyed or disabled it.
    auto comps = go->components();
    for (const auto& c : comps) {
        if (!c->IsAlive() || !c->enabled()) continue;
        if (auto* h = ComponentCast<Hook>(c.get())) Engine::Get().Guarded(*c, step, [&] { call(*h); });
    }
}

// The backend hears of every mesh, material and texture the draw needs before the draw itself.
void UseResources(const CameraDraw& draw) {
    RenderBackend& backend = *Current();
    for (const DrawItem& item : draw.items) {
        if (item.mesh) RenderResources::Use(backend, *item.mesh);
        for (const auto& m : item.materials)
            if (m) RenderResources::Use(backend, *m);
        for (const Ref<Texture>* t : {&item.texture, &item.ui.texture})
            if (*t) {
                (*t)->Refresh();
                RenderResources::Use(backend, **t);
            }
    }
}

// The camera's items resolved into packets and drawn. The packets' storage is kept between cameras and
// frames (a draw inside another camera's draw gets its own).
void Submit(const CameraDraw& draw, bool outermost) {
    RenderBackend& backend = *Current();
    UseResources(draw);
    if (backend.KeepsCopies()) RenderResources::ReportDead(backend);
    static CameraPackets kept;
    CameraPackets own;
    CameraPackets& packets = outermost ? kept : own;
    DrawResolver::Resolve(draw, packets);
    backend.DrawCamera(packets);
}

class RenderStepService : public EngineService {
public:
    void RenderStep() override { Rendering::RenderFrame(); }
    void Reset() override {
        Rendering::Backend().Reset();
        // Goes with the backend's reset: with the old records kept, resources would not be
        // announced as Created again.
        RenderResources::Forget();
    }
};

}  // namespace

RenderBackend& Rendering::Backend() { return *Current(); }

void Rendering::SetBackend(std::unique_ptr<RenderBackend> backend) {
    Current() = backend ? std::move(backend) : std::make_unique<RecordingRenderBackend>();
    RenderResources::Forget();  // the new backend knows nothing yet
}

void Rendering::AddDrawSource(DrawSource* source) {
    auto& s = Sources();
    // Null and repeated sources are ignored; a source listed twice would put its items into each
    // camera's list twice.
    if (source && std::find(s.begin(), s.end(), source) == s.end()) s.push_back(source);
}

void Rendering::RemoveDrawSource(DrawSource* source) { std::erase(Sources(), source); }

RecordingRenderBackend* Rendering::Test() { return dynamic_cast<RecordingRenderBackend*>(Current().get()); }

void Rendering::ScreenSize(int& width, int& height) {
    width = Screen::width();
    height = Screen::height();
}

void Rendering::DrawCamera(Camera& camera) { DrawCamera(camera, false); }

void Rendering::DrawCamera(Camera& camera, bool overlay) {
    if (!camera.IsAlive()) return;
    Ref<Camera> self(&camera);
    Ref<Camera> previous = Camera::current();
    Camera::SetCurrent(self);
    Camera::onPreRender.Invoke(camera);
    if (camera.gameObject() && camera.preHooks_.Get(*camera.gameObject()))
        RunHooks<IPreRender>(camera, "OnPreRender", [](IPreRender& h) { h.OnPreRender(); });
    if (!camera.IsAlive()) {  // a listener destroyed it
        Camera::SetCurrent(previous);
        return;
    }

    // The item list's storage is kept between cameras and frames (a nested Render() gets its own).
    static int depth = 0;
    static std::vector<DrawItem> spare;
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    } nested;
    CameraDraw draw;
    if (depth == 1) {
        draw.items = std::move(spare);
        draw.items.clear();
    }
    draw.camera = self;
    if (camera.targetTexture) draw.target = camera.targetTexture;
    camera.TargetSize(draw.targetWidth, draw.targetHeight);
    draw.pixelRect = camera.pixelRect();
    draw.clearFlags = camera.clearFlags;
    draw.backgroundColor = camera.backgroundColor;
    draw.view = camera.worldToCameraMatrix();
    draw.projection = camera.projectionMatrix();
    if (draw.target && !draw.target->IsCreated()) draw.target->Create();

    const Mat4 viewProjection = draw.projection * draw.view;
    // Read in place: nothing below runs component code, so the list cannot change while it is walked.
    for (Renderer* r : Renderer::Enabled()) {
        if (!r->IsAlive() || !r->isActiveAndEnabled()) continue;
        if (r->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
        const int layer = r->gameObject()->layer;
        if (layer < 0 || layer > 31 || !(static_cast<unsigned>(camera.cullingMask) & (1u << layer))) continue;
        Ref<Mesh> mesh = r->DrawnMesh();
        if (!mesh && r->NeedsMesh()) continue;
        const Mat4 localToWorld = r->transform()->localToWorldMatrix();
        if (mesh && OutsideFrustum(mesh->bounds(), viewProjection * localToWorld)) continue;
        DrawItem& item = draw.items.emplace_back();
        item.renderer = Ref<Renderer>(r);
        item.source = item.renderer;
        item.mesh = std::move(mesh);
        item.materials = r->sharedMaterials;
        item.localToWorld = localToWorld;
        item.sortingOrder = r->sortingOrder;
    }
    for (DrawSource* source : Sources()) source->CollectDraws(camera, overlay, draw.items);
    // The engine's draw order (draw_source.h): by stage, the world by sorting order; ties keep their order.
    const auto before = [](const DrawItem& a, const DrawItem& b) {
        const int sa = DrawStage(a.kind), sb = DrawStage(b.kind);
        if (sa != sb) return sa < sb;
        return sa == 2 && a.sortingOrder < b.sortingOrder;
    };
    if (!std::is_sorted(draw.items.begin(), draw.items.end(), before)) {
        // A camera's few items are sorted in place; stable_sort would take a buffer from the heap each time.
        constexpr std::size_t kInPlace = 64;
        if (draw.items.size() <= kInPlace) {
            for (auto it = draw.items.begin() + 1; it < draw.items.end(); ++it)
                std::rotate(std::upper_bound(draw.items.begin(), it, *it, before), it, it + 1);
        } else {
            std::stable_sort(draw.items.begin(), draw.items.end(), before);
        }
    }
    Submit(draw, depth == 1);
    if (depth == 1) {
        draw.items.clear();  // no engine object stays held by the kept storage
        spare = std::move(draw.items);
    }

    if (camera.gameObject() && camera.postHooks_.Get(*camera.gameObject()))
        RunHooks<IPostRender>(camera, "OnPostRender", [](IPostRender& h) { h.OnPostRender(); });
    if (camera.IsAlive()) Camera::onPostRender.Invoke(camera);
    Camera::SetCurrent(previous);
}

void Rendering::DrawScreenWithoutCamera() {
    CameraDraw draw;
    draw.targetWidth = Screen::width();
    draw.targetHeight = Screen::height();
    draw.pixelRect = {0, 0, draw.targetWidth, draw.targetHeight};
    draw.clearFlags = CameraClearFlags::SolidColor;
    draw.backgroundColor = Camera::kDefaultBackground;
    for (DrawSource* source : Sources()) source->CollectScreenDraws(draw.items);
    // Backgrounds (a video on the screen's far plane) first, the UI over them; each source's order kept.
    std::stable_sort(draw.items.begin(), draw.items.end(),
                     [](const DrawItem& a, const DrawItem& b) { return DrawStage(a.kind) < DrawStage(b.kind); });
    Submit(draw, true);
}

void Rendering::RenderFrame() {
    auto cameras = Camera::allCameras();
    const auto byDepth = [](const Ref<Camera>& a, const Ref<Camera>& b) { return a->depth < b->depth; };
    if (!std::is_sorted(cameras.begin(), cameras.end(), byDepth))
        std::stable_sort(cameras.begin(), cameras.end(), byDepth);
    // Screen overlays go with the last camera that draws on the screen.
    Camera* overlay = nullptr;
    for (auto& c : cameras)
        if (c && c->isActiveAndEnabled() && !c->targetTexture) overlay = c.get();
    RenderBackend& backend = Backend();
    FrameInfo info;
    info.frame = Time::frameCount;
    info.time = Time::time;
    info.screenWidth = Screen::width();
    info.screenHeight = Screen::height();
    backend.BeginFrame(info);
    for (auto& c : cameras)
        if (c && c->isActiveAndEnabled()) DrawCamera(*c, c.get() == overlay);
    if (!overlay) DrawScreenWithoutCamera();
    if (Backend().KeepsCopies()) RenderResources::ReportDead(Backend());
    Backend().EndFrame();
}

void Rendering::InstallRenderStep() {
    static RenderStepService service;
    Engine::Get().AddService(&service, ServiceOrder::kRender);
}

}  // namespace arbook
