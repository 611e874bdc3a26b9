/*
 * Turns enabled canvases and 3D labels into a flat list of DrawItems, for one camera or for the
 * bare screen. UiDrawSource picks the root canvases, sorts them and gives each to a UiWalk, which
 * goes down the hierarchy and appends items in drawing order, with a mask's begin and end items
 * around its children. Rectangles come from LayoutRect, worked out anew from the parents on each
 * call. Canvases and labels are found through the lists they join when enabled and leave when
 * disabled or destroyed.
 */
#include "platform/ui/ui_draw.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/render/rendering.h"
#include "platform/render/sprite.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/text.h"

namespace arbook {

namespace {

const std::vector<Canvas*>& Listed() { return EnabledList<Canvas>::Items(); }

// Looks at the direct parent alone: an object at the top, or under a parent without a
// RectTransform, gets an empty Ref and is laid out as a root.
Ref<RectTransform> ParentRect(const GameObject& go) {
    Transform* parent = go.transform()->parent();
    return parent ? parent->gameObject()->GetComponent<RectTransform>() : Ref<RectTransform>();
}

// The rectangle in the canvas's units: screen pixels for a screen canvas, the canvas's own plane for a world one.
Rect LayoutRect(const RectTransform& rt) {
    GameObject* go = rt.gameObject();
    const Vec2 size = rt.size();
    auto parent = go ? ParentRect(*go) : Ref<RectTransform>();
    if (!parent) {
        auto canvas = go ? go->GetComponent<Canvas>() : Ref<Canvas>();
        if (canvas && canvas->renderMode != RenderMode::WorldSpace)
            return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        return rt.rect();  // a world canvas's own plane, around its pivot
    }
    // Recursion goes up to the root first. Example: in a parent of {0, 0, 800, 600}, with both
    // anchors and the pivot at 0.5, anchoredPosition (10, 0) and size 100 x 50, the pivot lands at
    // (410, 300) and the result is {360, 275, 100, 50}.
    const Rect p = LayoutRect(*parent);
    const Vec2 anchor = rt.anchorMin + (rt.anchorMax - rt.anchorMin) * rt.pivot;
    const Vec2 pivotAt = Vec2(p.x, p.y) + Vec2(p.width, p.height) * anchor + rt.anchoredPosition;
    return {pivotAt.x - rt.pivot.x * size.x, pivotAt.y - rt.pivot.y * size.y, size.x, size.y};
}

// camera null: the screen that no camera draws on, where only the screen overlays go.
bool DrawsOn(const Canvas& canvas, Camera* camera, bool overlay) {
    switch (canvas.renderMode) {
        case RenderMode::ScreenSpaceOverlay: return overlay;
        case RenderMode::ScreenSpaceCamera:
            return canvas.worldCamera ? camera && canvas.worldCamera.get() == camera : overlay;
        case RenderMode::WorldSpace: {
            const int layer = canvas.gameObject()->layer;
            // The range test comes before the shift, because shifting by a negative count or by 32
            // and more is undefined. Layer 5 tests bit value 32.
            return camera && layer >= 0 && layer <= 31 && (static_cast<unsigned>(camera->cullingMask) & (1u << layer));
        }
    }
    return false;
}

class UiWalk {
public:
    UiWalk(Canvas& canvas, Camera* camera, std::vector<DrawItem>& out) : canvas_(canvas), camera_(camera), out_(out) {}

    // parentRect is already on the screen and serves just objects without a RectTransform. An
    // inactive object ends the walk for its whole subtree.
    void Object(GameObject& go, const Rect& parentRect, int depth) {
        if (!go.activeInHierarchy()) return;
        auto rt = go.GetComponent<RectTransform>();
        const Rect rect = rt ? ToScreen(LayoutRect(*rt)) : parentRect;
        auto mask = go.GetComponent<Mask>();
        const bool masking = mask && mask->isActiveAndEnabled();
        if (masking) {
            // The reference from Add is good until the next item is appended, as the vector may
            // then move its storage; fill it in before Graphics or the children add more.
            DrawItem& m = Add(DrawKind::UiMaskBegin, mask, rect, depth);
            m.ui.showMaskGraphic = mask->showMaskGraphic;
        }
        // With its graphic hidden a mask still brackets its children, but the images and texts on
        // its own object are left out.
        if (!masking || mask->showMaskGraphic) Graphics(go, rect, depth);
        for (Transform* child : go.transform()->children()) Object(*child->gameObject(), rect, depth + (masking ? 1 : 0));
        if (masking) Add(DrawKind::UiMaskEnd, mask, rect, depth);
    }

private:
    void Graphics(GameObject& go, const Rect& rect, int depth) {
        for (const auto& c : go.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->IsAlive() || !g->enabled()) continue;
            if (auto* image = dynamic_cast<Image*>(g)) {
                DrawItem& item = Add(DrawKind::UiImage, Ref<Component>(image), rect, depth);
                UiElement& e = item.ui;
                if (image->sprite) {
                    e.texture = image->sprite->texture;
                    const Rect& s = image->sprite->rect;
                    // Pixels become fractions of the texture: a 32 x 32 sprite at (64, 0) in a 256
                    // x 128 texture gives {0.25, 0, 0.125, 0.25}. With an empty texture or sprite
                    // rectangle uvRect keeps its default.
                    if (e.texture && e.texture->width() > 0 && e.texture->height() > 0 && s.width > 0 && s.height > 0) {
                        const float w = static_cast<float>(e.texture->width()), h = static_cast<float>(e.texture->height());
                        e.uvRect = {s.x / w, s.y / h, s.width / w, s.height / h};
                    }
                }
                // The casts carry the number across, so both enums must number their members
                // alike; the text alignment below relies on this too.
                e.type = static_cast<UiImageType>(image->type);
                e.fillMethod = static_cast<UiFillMethod>(image->fillMethod);
                e.fillAmount = image->fillAmount();
                e.fillClockwise = image->fillClockwise;
                e.fillOrigin = image->fillOrigin;
                e.preserveAspect = image->preserveAspect;
            } else if (auto* raw = dynamic_cast<RawImage*>(g)) {
                DrawItem& item = Add(DrawKind::UiRawImage, Ref<Component>(raw), rect, depth);
                item.ui.texture = raw->texture;
                item.ui.uvRect = raw->uvRect;
            } else if (auto* text = dynamic_cast<Text*>(g)) {
                DrawItem& item = Add(DrawKind::UiText, Ref<Component>(text), rect, depth);
                item.ui.text = text->text;
                item.ui.fontSize = text->fontSize;
                item.ui.alignment = static_cast<UiTextAnchor>(text->alignment);
            }
        }
    }

    DrawItem& Add(DrawKind kind, Ref<Component> source, const Rect& rect, int depth) {
        DrawItem& item = out_.emplace_back();
        item.kind = kind;
        item.source = std::move(source);
        item.ui.rect = rect;
        item.ui.depth = depth;
        item.ui.canvasSortingOrder = canvas_.sortingOrder;
        if (auto* g = dynamic_cast<Graphic*>(item.source.get())) item.ui.color = g->color;
        if (GameObject* go = item.source->gameObject()) item.ui.transform = Turned(*go);
        return item;
    }

    // The turns and scales of an element and the elements it lies in (not the canvas's own), each about its
    // pivot on the screen, the element's first. A turn about the screen's axis turns the picture; a tilt
    // out of the screen foreshortens it.
    Mat4 Turned(GameObject& element) const {
        Mat4 m(1.0f);
        for (GameObject* go = &element; go && go != canvas_.gameObject();) {
            Transform* t = go->transform();
            const Quat q = t->localRotation();
            const Vec3 s = t->localScale();
            auto rt = go->GetComponent<RectTransform>();
            if (rt && (q != Quat(1, 0, 0, 0) || s.x != 1 || s.y != 1)) {
                const Rect r = ToScreen(LayoutRect(*rt));
                const Vec2 pivot(r.x + rt->pivot.x * r.width, r.y + rt->pivot.y * r.height);
                const glm::mat3 turn = glm::mat3_cast(q);
                // The rotation's upper 2 x 2 part, its columns scaled by x and y; dropping z makes
                // the foreshortening. A turn of 60 degrees about the y axis leaves an x column of
                // length 0.5, a picture half as wide.
                const glm::mat2 ts(Vec2(turn[0]) * s.x, Vec2(turn[1]) * s.y);
                Mat4 local(1.0f);
                local[0] = Vec4(ts[0], 0, 0);
                local[1] = Vec4(ts[1], 0, 0);
                // Keeps the pivot in place: with pivot (100, 50) and scale 2 the shift is (-100,
                // -50), so the pivot maps to (200 - 100, 100 - 50), itself again.
                local[3] = Vec4(pivot - ts * pivot, 0, 1);
                // Multiplying on the left applies the outer element's turn after those already
                // gathered.
                m = local * m;
            }
            Transform* parent = t->parent();
            go = parent ? parent->gameObject() : nullptr;
        }
        return m;
    }

    // World canvases: the rectangle's corners seen by the camera.
    Rect ToScreen(const Rect& r) const {
        if (canvas_.renderMode != RenderMode::WorldSpace || !camera_) return r;
        const Mat4 m = canvas_.transform()->localToWorldMatrix();
        // Inverted bounds, so the first corner sets both ends. The result is the upright box
        // around the four projected corners.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const Vec4 local(i & 1 ? r.x + r.width : r.x, i & 2 ? r.y + r.height : r.y, 0, 1);
            const Vec3 s = camera_->WorldToScreenPoint(Vec3(m * local));
            x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    Canvas& canvas_;
    Camera* camera_;
    std::vector<DrawItem>& out_;
};

// World text: a screen-space text item at the object's projected centre, as high as a line of it appears
// there, hidden where something nearer the camera is drawn. Drawn before the canvases, so screen UI
// stays on top.
void WorldTexts(Camera& camera, std::vector<DrawItem>& out) {
    for (TextMesh* t : EnabledList<TextMesh>::Items()) {
        if (!t->IsAlive() || t->text.empty() || t->color.a <= 0) continue;
        GameObject* go = t->gameObject();
        if (!go || !go->activeInHierarchy()) continue;
        const int layer = go->layer;
        if (layer < 0 || layer > 31 || !(static_cast<unsigned>(camera.cullingMask) & (1u << layer))) continue;
        Transform* tr = go->transform();
        const Vec3 at = tr->position();
        const Vec3 centre = camera.WorldToScreenPoint(at);
        if (centre.z <= 0) continue;  // behind the camera
        const float height = t->LineHeight() * std::abs(tr->lossyScale().y);
        const Vec3 top = camera.WorldToScreenPoint(at + camera.transform()->up() * height);
        // A distance in pixels, stepped below: 17.4 becomes 17, 30 becomes 32, and 256 is the
        // largest.
        float pixels = glm::length(Vec2(top) - Vec2(centre));
        // Written as a negation so that NaN is dropped along with heights under one pixel.
        if (!(pixels >= 1)) continue;
        // Sizes in steps, so a label moving through depth does not fill the glyph atlas with sizes.
        pixels = std::min(pixels < 24 ? std::round(pixels) : 4 * std::round(pixels / 4), 256.0f);
        DrawItem& item = out.emplace_back();
        item.kind = DrawKind::UiText;
        item.source = Ref<Component>(t);
        UiElement& e = item.ui;
        // Wide enough for any line; the text is centred in it.
        const float w = pixels * static_cast<float>(t->text.size() + 2), h = pixels * 4;
        // Centred on the projected point: "cat" at 20 pixels makes a box of (3 + 2) * 20 by 80, so
        // at (400, 300) it is {350, 260, 100, 80}.
        e.rect = {centre.x - w / 2, centre.y - h / 2, w, h};
        e.color = t->color;
        e.text = t->text;
        e.fontSize = static_cast<int>(std::lround(pixels));
        e.alignment = UiTextAnchor::MiddleCenter;
        e.inWorld = true;
        e.worldPosition = at;
    }
}

class UiDrawSource : public DrawSource {
public:
    void CollectDraws(Camera& camera, bool overlay, std::vector<DrawItem>& out) override {
        WorldTexts(camera, out);
        Canvases(&camera, overlay, out);
    }
    void CollectScreenDraws(std::vector<DrawItem>& out) override { Canvases(nullptr, true, out); }

private:
    static void Canvases(Camera* camera, bool overlay, std::vector<DrawItem>& out) {
        std::vector<Canvas*> roots;
        // A canvas below another enabled one is skipped here, because the walk of its root already
        // reaches its elements; listing it would draw them twice.
        for (Canvas* c : Listed())
            if (c->IsAlive() && c->isActiveAndEnabled() && !UnderAnotherCanvas(*c) && DrawsOn(*c, camera, overlay))
                roots.push_back(c);
        // Stable, so canvases of equal sortingOrder keep the order of the list and do not swap
        // between frames.
        std::stable_sort(roots.begin(), roots.end(),
                         [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        const Rect screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        for (Canvas* c : roots) UiWalk(*c, camera, out).Object(*c->gameObject(), screen, 0);
    }
};

}  // namespace

void Canvas::OnEnable() { listed_.Join(this); }

void Canvas::OnDisable() { listed_.Leave(this); }

// The list holds plain pointers, so a canvas must be out of it before its memory goes. Leave can
// run here after OnDisable has already called it.
Canvas::~Canvas() { listed_.Leave(this); }

const std::vector<Canvas*>& Canvas::Enabled() { return Listed(); }

// No projection and no turns: for a world canvas the result stays in the units of its own plane.
Rect ScreenRectOf(const RectTransform& rect) { return LayoutRect(rect); }

// The search starts at the parent, so a canvas does not count itself. A disabled canvas above is
// passed over, which can leave this one a root.
bool UnderAnotherCanvas(const Canvas& canvas) {
    for (Transform* t = canvas.transform()->parent(); t; t = t->parent())
        if (auto c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return true;
    return false;
}


void InstallUiDrawSource() {
    // Rendering is given the address, so the source must outlive this call.
    static UiDrawSource source;
    Rendering::AddDrawSource(&source);
}

}  // namespace arbook
