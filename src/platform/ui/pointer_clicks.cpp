/*
 * Turns a press and a release of mouse button 0 into a click on a UI button. At a scheduler step,
 * a press stores the button that TopButtonAt finds, and a release repeats the search and clicks
 * only if it finds the same one. The search walks the root canvases from the lowest sortingOrder
 * up, and a later match replaces an earlier one, so the button left at the end is the topmost.
 */
#include "platform/ui/pointer_clicks.h"

#include <algorithm>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/engine_service.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/device/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_draw.h"

namespace arbook {
namespace {

// Edges count as inside, so on an edge shared by two buttons the one walked later wins.
bool Contains(const Rect& r, const Vec2& p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// The last interactable button under `p` in hierarchy order below `go`.
void Walk(GameObject& go, const Vec2& p, Ref<Button>& hit) {
    if (!go.activeInHierarchy()) return;
    if (auto button = go.GetComponent<Button>(); button && button->IsInteractable())
        if (auto rect = go.GetComponent<RectTransform>(); rect && Contains(ScreenRectOf(*rect), p)) hit = button;
    // Children are walked after their parent, so a button inside another button takes the press.
    for (Transform* child : go.transform()->children()) Walk(*child->gameObject(), p, hit);
}

Ref<Button> TopButtonAt(const Vec2& p) {
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::Enabled())
        if (c->IsAlive() && c->isActiveAndEnabled() && c->renderMode != RenderMode::WorldSpace && !UnderAnotherCanvas(*c))
            roots.push_back(c);
    // The sort is stable: canvases of equal sortingOrder stay in the order they were enabled, and
    // the later one wins.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Ref<Button> hit;
    for (Canvas* c : roots) Walk(*c->gameObject(), p, hit);
    return hit;
}

class ClickService : public EngineService {
public:
    void SchedulerStep() override {
        const Vec3 m = Input::mousePosition();
        const Vec2 p(m.x, m.y);
        if (Input::GetMouseButtonDown(0)) pressed_ = TopButtonAt(p);
        if (Input::GetMouseButtonUp(0)) {
            // The stored press is emptied before any handler runs, so one press gives at most one
            // click.
            Ref<Button> pressed = std::move(pressed_);
            pressed_ = Ref<Button>();
            // A press that slid off the button, or a button gone meanwhile, clicks nothing.
            if (pressed && pressed->IsAlive() && TopButtonAt(p) == pressed) {
                // What a person clicked shows in the log, as what the screen showed does in the pictures.
                Log::Info("Clicked \"" + pressed->gameObject()->Path() + "\"");
                pressed->Click();
            }
        }
    }
    void Reset() override { pressed_ = Ref<Button>(); }

private:
    Ref<Button> pressed_;
};

}  // namespace

Button* PointerClicks::ButtonAt(const Vec2& position) { return TopButtonAt(position).get(); }

void PointerClicks::Install() {
    static ClickService service;
    Engine::Get().AddService(&service, ServiceOrder::kPointerClicks);
}

}  // namespace arbook
