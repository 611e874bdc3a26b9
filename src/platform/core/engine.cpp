/*
 * Runs the frame and the life of scene objects: one step advances time, then calls components and
 * services in a fixed order. Objects join as detached trees whose components are first registered
 * in the step lists, then woken and enabled in batches. Destroying only marks things dead and
 * queues them; a later pass sends the disable and destroy notifications and drops them from the
 * lists. Those lists hold raw pointers, so an object must stay owned until that pass is done with
 * it. Scene loads build their trees up front and normally swap scenes at the end of a frame.
 */
#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/asset.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/paths.h"
#include "platform/core/prefab.h"
#include "platform/core/registry.h"
#include "platform/core/scene_data.h"

namespace arbook {

namespace {
// A class that overrides Update but not Start still goes through the start queue, because the step
// loops call only components whose started_ is set, and the queue is what sets it.
constexpr std::uint32_t kNeedsStart =
    lifecycle::kStart | lifecycle::kUpdate | lifecycle::kLateUpdate | lifecycle::kFixedUpdate;

// Pre-order over a tree, dead objects included.
template <class F>
void WalkAll(GameObject& go, F&& fn) {
    fn(go);
    // Copied after fn has run, so children that fn gave this object are walked too, and a callback
    // that relinks siblings does not disturb the loop.
    auto kids = go.transform()->children();
    for (Transform* c : kids) WalkAll(*c->gameObject(), fn);
}
}  // namespace

Engine::Engine()
    : active_(std::make_unique<Scene>("Untitled")), persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    MainThread::MarkMain();
}

Engine& Engine::Get() {
    // Lives for the process: statics of other folders may still reach it while the process ends.
    static Engine* engine = new Engine();
    return *engine;
}

// Empties the engine but keeps its registered services. Trees of queued loads are released first,
// since they never joined a scene and ProcessDestroyed would not meet them. Living objects then
// get their OnDisable and OnDestroy calls before the services are reset and the lists cleared.
void Engine::Reset() {
    Engine& e = Get();
    for (auto& load : e.pendingLoads_) SceneData::ReleaseTree(load.roots);
    e.pendingLoads_.clear();
    e.timedDestroys_.clear();
    for (Scene* s : {e.active_.get(), e.persistent_.get()}) {
        auto roots = s->roots_;
        for (auto& r : roots) e.Destroy(r.get());
    }
    e.ProcessDestroyed();
    e.ForEachService([](EngineService& svc) { svc.Reset(); });
    e.active_->name = "Untitled";
    e.active_->roots_.clear();
    e.persistent_->roots_.clear();
    e.sceneTexts_.clear();
    e.all_.clear();
    e.updates_.clear();
    e.lateUpdates_.clear();
    e.fixedUpdates_.clear();
    e.startPending_.clear();
    e.fixedAccumulator_ = 0;
    e.nextObjectId_ = 1;
    e.inFrame_ = false;
    Time::Reset();
    MainThread::Reset();
    AssetDatabase::ClearCache();
}

// The list is replaced, never changed in place: a step holds the list it started with, so a service
// added or removed from inside a step (a subsystem adding itself on first use) takes effect next step.
void Engine::AddService(EngineService* service, ServiceOrder order) {
    // Adding a service a second time changes nothing: it keeps its first order even when another
    // one is given.
    for (auto& [o, s] : *services_)
        if (s == service) return;
    auto next = std::make_shared<ServiceList>(*services_);
    next->emplace_back(order, service);
    // Stable, so services with the same order run in the order they were added.
    std::stable_sort(next->begin(), next->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    services_ = std::move(next);
}

// A walk already under way holds the old list and still calls the removed service, so the service
// has to outlive that walk.
void Engine::RemoveService(EngineService* service) {
    auto next = std::make_shared<ServiceList>(*services_);
    std::erase_if(*next, [service](const auto& p) { return p.second == service; });
    services_ = std::move(next);
}

template <class F>
void Engine::ForEachService(F&& fn) {
    auto list = services_;  // shared, not copied
    for (auto& [order, service] : *list) fn(*service);
}

void Engine::ComponentFailed(Component& c, const char* step, const std::string& what) {
    const std::string& type = c.TypeName();
    std::string text = std::string("An error in ") + step + " of " + (type.empty() ? "an unregistered component" : type) +
                       " on \"" + (c.gameObject_ ? c.gameObject_->Path() : std::string()) + "\": " + what;
    // Off for good: its callbacks stop, so the error is reported once, not every frame.
    const bool wasOn = c.enabled_ && c.IsAlive();
    if (wasOn) text += "; the component is disabled";
    Log::Error(text);
    // A component already dead or disabled is only reported. That is the case in OnDestroy, which
    // runs after the component was marked dead.
    if (!wasOn) return;
    c.enabled_ = false;
    c.runnable_ = false;
    if (c.gameObject_ && c.gameObject_->inScene_) DisableComponent(c);
}

std::string Engine::NewObjectId() { return "#" + std::to_string(nextObjectId_++); }

// ---- the frame ---------------------------------------------------------------------------------

void Engine::Step(float dt) {
    inFrame_ = true;
    // 1. time
    Time::unscaledDeltaTime = dt;
    // With timeScale 0.5 and dt 0.02, deltaTime is 0.01 while unscaledDeltaTime stays 0.02. At
    // timeScale 0 the fixed steps stop as well, since they are fed from deltaTime.
    Time::deltaTime = dt * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::unscaledTime += dt;
    ++Time::frameCount;

    // 2. fixed steps, as many as the accumulated time allows
    fixedAccumulator_ += Time::deltaTime;
    // The fixed steps overwrite deltaTime with their own length; this copy restores it for Start,
    // Update and the rest of the frame.
    const float frameDelta = Time::deltaTime;
    // With fixedDeltaTime 0.02 and 0.05 accumulated, two steps run and 0.01 is left for the next
    // frame. The small tolerance lets a sum of 0.019999 count as a full step in spite of rounding.
    // A fixedDeltaTime of zero or less runs none, as the loop would otherwise never end.
    while (fixedAccumulator_ + 1e-5f >= Time::fixedDeltaTime && Time::fixedDeltaTime > 0) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        Time::fixedTime += Time::fixedDeltaTime;
        Time::deltaTime = Time::fixedDeltaTime;
        // The count is taken before the loop, so components attached by a callback land behind it
        // and are not called in this pass.
        for (std::size_t i = 0, n = fixedUpdates_.size(); i < n; ++i) {
            Component* c = fixedUpdates_[i];
            // Tested right before the call, so a component that an earlier callback disabled or
            // destroyed is skipped. Its pointer is still good, because destroyed components are
            // let go only in ProcessDestroyed.
            if (c->runnable_) Guarded(*c, "FixedUpdate", [c] { c->FixedUpdate(); });
        }
    }
    Time::deltaTime = frameDelta;

    // 3. Start for enabled components that have not started
    if (!startPending_.empty()) {
        const std::size_t n = startPending_.size();
        std::vector<Component*> waiting;
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = startPending_[i];
            if (!c->IsAlive()) continue;
            // Not enabled yet, for example on an inactive object: it keeps its place in the queue,
            // for as many frames as it takes.
            if (!c->enableNotified_) {
                waiting.push_back(c);
                continue;
            }
            // Set before Start is called. If Start disables or destroys its own component, the
            // cleared runnable_ stands and Update is not called this frame.
            c->started_ = true;
            RefreshRunnable(*c);
            if (c->mask_ & lifecycle::kStart) Guarded(*c, "Start", [c] { c->Start(); });
        }
        // Components made during the Start calls start next frame.
        waiting.insert(waiting.end(), startPending_.begin() + static_cast<std::ptrdiff_t>(n), startPending_.end());
        // With five entries, two of them still waiting, and one added by a Start call, the new
        // queue holds three: the two waiting ones, then the newcomer.
        startPending_.swap(waiting);
    }

    // 4. Update
    for (std::size_t i = 0, n = updates_.size(); i < n; ++i) {
        // A component whose Start ran in step 3 gets its first Update in this same frame.
        Component* c = updates_[i];
        if (c->runnable_) Guarded(*c, "Update", [c] { c->Update(); });
    }
    // 5. global routines, then tweens
    ForEachService([](EngineService& svc) { svc.SchedulerStep(); });
    // 6. routines run by components
    ForEachService([](EngineService& svc) { svc.ComponentRoutineStep(); });
    // 7. LateUpdate
    for (std::size_t i = 0, n = lateUpdates_.size(); i < n; ++i) {
        // A component disabled or destroyed since its Update, by a routine for example, has lost
        // runnable_ and is passed over.
        Component* c = lateUpdates_[i];
        if (c->runnable_) Guarded(*c, "LateUpdate", [c] { c->LateUpdate(); });
    }
    // 8. render
    ForEachService([](EngineService& svc) { svc.RenderStep(); });
    // 9. end of frame
    EndOfFrame();
    inFrame_ = false;
}

void Engine::EndOfFrame() {
    ForEachService([](EngineService& svc) { svc.EndOfFrameStep(); });
    // Comes before ProcessDestroyed, so whatever is destroyed in here is finalized in this same
    // frame.
    MainThread::Drain();
    if (!timedDestroys_.empty()) {
        // Moved out so that entries not yet due can be pushed back onto the member list during the
        // walk.
        auto due = std::move(timedDestroys_);
        timedDestroys_.clear();
        for (auto& t : due) {
            // Due times are in scaled game time: a destroy asked for at time 2 with a delay of 0.5
            // happens at the end of the first frame whose time reaches 2.5, and never while
            // timeScale is 0.
            if (t.due <= Time::time + 1e-6f) {
                if (t.target) Destroy(t.target.Owner().get());
            } else {
                timedDestroys_.push_back(std::move(t));
            }
        }
    }
    ProcessDestroyed();
    if (pendingLoads_.empty()) return;
    PendingLoad& next = pendingLoads_.front();
    // Only the front of the queue is looked at, so a load held back by allowSceneActivation also
    // holds up the loads behind it. Loads from LoadScene carry no operation and do not wait.
    if (next.op && !next.op->allowSceneActivation) {
        next.op->progress = 0.9f;
        return;
    }
    // Taken out of the queue before the switch: callbacks of either scene may queue another load,
    // which could move the vector's storage and leave `next` dangling.
    PendingLoad load = std::move(next);
    pendingLoads_.erase(pendingLoads_.begin());
    SwitchScene(load.name, std::move(load.roots));
    if (load.op) {
        // By now the new scene's Awake and OnEnable calls have run; its Start calls come in the
        // next frame. One load is handled per frame, so two queued loads take two frames.
        load.op->progress = 1;
        load.op->isDone = true;
    }
}

template <class F>
void Engine::NotifyEnabled(std::uint32_t step, F&& fn) {
    // A copy, because a callback may create components and so grow all_. The checks below are made
    // per call, which skips a component destroyed or disabled by an earlier one.
    auto snapshot = all_;
    for (Component* c : snapshot)
        if ((c->mask_ & step) && c->IsAlive() && c->enableNotified_) fn(*c);
}

void Engine::SetPaused(bool paused) {
    NotifyEnabled(lifecycle::kOnPause, [this, paused](Component& c) {
        Guarded(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
    });
}

void Engine::SetFocused(bool focused) {
    NotifyEnabled(lifecycle::kOnFocus, [this, focused](Component& c) {
        Guarded(c, "OnApplicationFocus", [&] { c.OnApplicationFocus(focused); });
    });
}

// ---- lifecycle ---------------------------------------------------------------------------------

void Engine::ComponentAttached(Component& c, bool runCallbacks) {
    // Must run once per component, with its mask already set: the step lists are picked from the
    // mask here, and a second call would enter it twice. PlaceTree passes false for runCallbacks,
    // so that whole trees are registered before the first callback.
    all_.push_back(&c);
    if (c.mask_ & lifecycle::kUpdate) updates_.push_back(&c);
    if (c.mask_ & lifecycle::kLateUpdate) lateUpdates_.push_back(&c);
    if (c.mask_ & lifecycle::kFixedUpdate) fixedUpdates_.push_back(&c);
    // A class with none of these steps skips the queue and counts as started at once.
    if (c.mask_ & kNeedsStart) startPending_.push_back(&c);
    else c.started_ = true;
    if (runCallbacks && c.gameObject_->activeInHierarchy_) {
        AwakeComponent(c);
        EnableComponent(c);
    }
}

// Runs Awake at most once per component. The enabled flag is not asked, so a disabled component on
// an active object wakes too. awoken_ is set before the call, which keeps Awake from being entered
// again through its own actions.
void Engine::AwakeComponent(Component& c) {
    if (c.awoken_ || !c.IsAlive()) return;
    c.awoken_ = true;
    if (c.mask_ & lifecycle::kAwake) Guarded(c, "Awake", [&c] { c.Awake(); });
}

void Engine::EnableComponent(Component& c) {
    // enableNotified_ makes OnEnable and OnDisable alternate. Requiring awoken_ means a component
    // switched on by another one's Awake waits for its own Awake; the second loop of BringToLife
    // then enables it.
    if (!c.IsAlive() || !c.awoken_ || c.enableNotified_ || !c.enabled_ || !c.gameObject_->activeInHierarchy_) return;
    c.enableNotified_ = true;
    // Done before OnEnable, so that a component disabling itself in there stays out of the step
    // loops.
    RefreshRunnable(c);
    if (c.mask_ & lifecycle::kOnEnable) Guarded(c, "OnEnable", [&c] { c.OnEnable(); });
}

// Has no check for being alive, on purpose of order: a destroyed component is already marked dead
// when ProcessDestroyed sends its OnDisable through here.
void Engine::DisableComponent(Component& c) {
    if (!c.enableNotified_) return;
    // Cleared before the callbacks, so a nested call, such as one from ComponentFailed, returns at
    // once instead of sending OnDisable twice.
    c.enableNotified_ = false;
    c.runnable_ = false;
    ForEachService([&c](EngineService& svc) { svc.ComponentDisabled(c); });
    if (c.mask_ & lifecycle::kOnDisable) Guarded(c, "OnDisable", [&c] { c.OnDisable(); });
}

// Folds three conditions into the one flag the step loops test. Code that changes any of them must
// refresh or clear the flag, as DisableComponent and MarkDead do.
void Engine::RefreshRunnable(Component& c) { c.runnable_ = c.IsAlive() && c.started_ && c.enableNotified_; }

void Engine::EnabledChanged(Component& c) {
    if (!c.IsAlive()) return;
    if (c.enabled_) EnableComponent(c);
    else DisableComponent(c);
}

void Engine::BringToLife(const std::vector<GameObject*>& objects) {
    // Every object's Awake calls first, then every OnEnable, so that a singleton set up in Awake is there
    // for all the OnEnable calls of the batch.
    for (GameObject* g : objects) {
        // Indexed, with the size read each time, because an Awake call may add components to this
        // object and move the vector's storage.
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            // An Awake call may deactivate or destroy its own object; the remaining components are
            // then left unwoken.
            if (!g->activeInHierarchy_ || !g->IsAlive()) break;
            Component* c = g->components_[i].get();
            AwakeComponent(*c);
        }
    }
    for (GameObject* g : objects) {
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            if (!g->activeInHierarchy_ || !g->IsAlive()) break;
            EnableComponent(*g->components_[i]);
        }
    }
}

// Recomputes the flag for the whole tree without calling anything, and collects the objects that
// changed. Callbacks run afterwards and see the final state of every object. When a parent is
// turned on, a child whose own activeSelf_ is off stays off, and so does everything below it.
void Engine::UpdateActiveInHierarchy(GameObject& g, bool parentOn, std::vector<GameObject*>& turnedOn,
                                     std::vector<GameObject*>& turnedOff) {
    bool on = parentOn && g.activeSelf_ && g.IsAlive() && g.inScene_;
    if (on != g.activeInHierarchy_) {
        g.activeInHierarchy_ = on;
        (on ? turnedOn : turnedOff).push_back(&g);
    }
    for (Transform* c : g.transform_->children_) UpdateActiveInHierarchy(*c->gameObject(), on, turnedOn, turnedOff);
}

void Engine::ActivationChanged(GameObject& go) {
    std::vector<GameObject*> turnedOn, turnedOff;
    GameObject* parent = go.Parent();
    // A root has no parent to switch it off, so it counts as having an active one.
    UpdateActiveInHierarchy(go, parent ? parent->activeInHierarchy_ : true, turnedOn, turnedOff);
    for (GameObject* g : turnedOff)
        for (std::size_t i = 0; i < g->components_.size(); ++i) DisableComponent(*g->components_[i]);
    if (!turnedOn.empty()) BringToLife(turnedOn);
}

// ---- placing and removing objects --------------------------------------------------------------

void Engine::AddRoot(std::shared_ptr<GameObject> go, Scene* scene) {
    std::vector<std::shared_ptr<GameObject>> roots{std::move(go)};
    AddRoots(std::move(roots), scene);
}

// A detached tree joins a scene: its components are registered with the frame (no calls yet).
void Engine::PlaceTree(GameObject& go, Scene* scene) {
    WalkAll(go, [&](GameObject& g) {
        g.inScene_ = true;
        g.scene_ = scene;
        // Starting from false makes the following UpdateActiveInHierarchy see each active object
        // as changed and hand it to BringToLife.
        g.activeInHierarchy_ = false;
        // Ids that came with the data are kept; only objects without one get a fresh "#" number.
        if (g.sceneId.empty()) g.sceneId = NewObjectId();
        for (std::size_t i = 0; i < g.components_.size(); ++i) ComponentAttached(*g.components_[i], false);
    });
}

// Takes detached trees; a null scene means the active one. Every tree is placed and has its active
// flags set before the first Awake, so an Awake in one root can already find the others.
void Engine::AddRoots(std::vector<std::shared_ptr<GameObject>> roots, Scene* scene) {
    if (!scene) scene = active_.get();
    for (auto& r : roots) {
        r->transform_->SetParentLink(nullptr);
        scene->roots_.push_back(r);
        PlaceTree(*r, scene);
    }
    // One batch for the whole set: all Awake calls, then all OnEnable calls.
    std::vector<GameObject*> turnedOn, turnedOff;
    for (auto& r : roots) UpdateActiveInHierarchy(*r, true, turnedOn, turnedOff);
    BringToLife(turnedOn);
}

// The child must be a detached tree, since placing it registers all its components with the frame.
void Engine::AddChild(std::shared_ptr<GameObject> go, Transform* parent) {
    GameObject* p = parent->gameObject();
    GameObject* raw = go.get();
    raw->transform_->SetParentLink(parent);
    // The transform's list gives the order of children and the object's list owns them. Both have
    // to change together, as they do in DetachFromParent.
    parent->children_.push_back(raw->transform_);
    p->ownedChildren_.push_back(std::move(go));
    if (!p->inScene_) return;  // both detached: linked, nothing more
    PlaceTree(*raw, p->scene_);
    ActivationChanged(*raw);
}

// Takes effect at once: the step loops skip the component from here on and the services are told.
// OnDisable and OnDestroy follow in ProcessDestroyed.
void Engine::MarkDead(Component& c) {
    c.MarkDead();
    c.runnable_ = false;
    ForEachService([&c](EngineService& svc) { svc.ComponentDestroyed(c); });
}

void Engine::MarkDeadTree(GameObject& go) {
    go.VisitTree(true, [this](const GameObject& cg) {
        auto& g = const_cast<GameObject&>(cg);
        g.MarkDead();
        // Components that died earlier are left out, so the services hear of each death once.
        for (auto& c : g.components_)
            if (c->IsAlive()) MarkDead(*c);
        return true;
    });
}

// Null and already dead objects are ignored. With a delay the object stays fully alive until it is
// due; without one it is dead when this returns, but remains in memory and in the lists until
// ProcessDestroyed.
void Engine::Destroy(Object* obj, float delaySeconds) {
    if (!obj || !obj->IsAlive()) return;
    if (delaySeconds > 0) {
        timedDestroys_.push_back({Ref<Object>(obj), Time::time + delaySeconds});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        MarkDeadTree(*go);
        // A tree that never joined a scene is only marked: it has no entries in the step lists and
        // gets no notifications.
        if (go->inScene_) deadObjects_.push_back(std::static_pointer_cast<GameObject>(go->shared_from_this()));
        return;
    }
    if (auto* c = dynamic_cast<Component*>(obj)) {
        // Refused because the engine reads an object's transform_ without checking it.
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("A Transform cannot be destroyed; destroy its object instead");
            return;
        }
        MarkDead(*c);
        if (c->gameObject_ && c->gameObject_->inScene_)
            deadComponents_.push_back(std::static_pointer_cast<Component>(c->shared_from_this()));
        return;
    }
    obj->MarkDead();
}

void Engine::DetachFromParent(GameObject& go) {
    // Holds the object through the erase below, which may drop the parent's owning pointer while
    // `go` is still in use.
    auto self = std::static_pointer_cast<GameObject>(go.shared_from_this());
    if (Transform* p = go.transform_->parent_) {
        auto& kids = p->children_;
        kids.erase(std::remove(kids.begin(), kids.end(), go.transform_), kids.end());
        auto& owned = p->gameObject()->ownedChildren_;
        owned.erase(std::remove(owned.begin(), owned.end(), self), owned.end());
        go.transform_->SetParentLink(nullptr);
    }
    // Roots leave their scene in one sweep at the end of ProcessDestroyed.
}

void Engine::FinalizeComponent(Component& c, std::vector<std::shared_ptr<Object>>& keep) {
    // A component destroyed by itself and again with its object in the same frame is reached
    // twice; this keeps OnDestroy to one call.
    if (c.finalized_) return;
    c.finalized_ = true;
    // Keeps the memory until Compact has read finalized_ through the raw pointers in the step
    // lists.
    keep.push_back(c.shared_from_this());
    // A component that never woke, on an object that was never active, gets no OnDestroy either.
    if (c.awoken_ && (c.mask_ & lifecycle::kOnDestroy)) Guarded(c, "OnDestroy", [&c] { c.OnDestroy(); });
}

void Engine::FinalizeObject(GameObject& go, std::vector<std::shared_ptr<Object>>& keep) {
    keep.push_back(go.shared_from_this());
    // Disable notifications for the whole tree first, then destroy notifications.
    WalkAll(go, [&](GameObject& g) {
        for (std::size_t i = 0; i < g.components_.size(); ++i) DisableComponent(*g.components_[i]);
    });
    WalkAll(go, [&](GameObject& g) {
        g.activeInHierarchy_ = false;
        for (std::size_t i = 0; i < g.components_.size(); ++i) FinalizeComponent(*g.components_[i], keep);
    });
    DetachFromParent(go);
    // Last, because this flag is what ProcessDestroyed goes by: it sweeps out roots without it,
    // and skips a child queued separately when its parent's tree was finalized first.
    WalkAll(go, [](GameObject& g) { g.inScene_ = false; });
}

void Engine::ProcessDestroyed() {
    std::vector<std::shared_ptr<Object>> keep;
    // OnDisable and OnDestroy may destroy further objects. Those land in the emptied queues and
    // are handled by another pass, until a pass adds nothing.
    while (!deadObjects_.empty() || !deadComponents_.empty()) {
        auto objects = std::move(deadObjects_);
        auto comps = std::move(deadComponents_);
        deadObjects_.clear();
        deadComponents_.clear();
        for (auto& go : objects)
            if (go->inScene_) FinalizeObject(*go, keep);
        for (auto& c : comps) {
            DisableComponent(*c);
            FinalizeComponent(*c, keep);
            if (GameObject* g = c->gameObject_) {
                auto& list = g->components_;
                list.erase(std::remove(list.begin(), list.end(), c), list.end());
            }
        }
    }
    if (keep.empty()) return;
    // The raw lists are cleared of finalized components while `keep` still holds them; their
    // memory may go when this function returns.
    Compact();
    for (Scene* s : {active_.get(), persistent_.get()})
        std::erase_if(s->roots_, [](const std::shared_ptr<GameObject>& r) { return !r->inScene_; });
    // Left until every notification has run, so an OnDestroy does not find references already
    // released by this pass.
    for (auto& o : keep)
        if (auto* c = dynamic_cast<Component*>(o.get())) SceneData::ReleaseReferences(*c);
}

void Engine::Compact() {
    // Goes by finalized_ rather than by being dead: a dead component may still be waiting for its
    // notifications.
    auto gone = [](Component* c) { return c->finalized_; };
    std::erase_if(all_, gone);
    std::erase_if(updates_, gone);
    std::erase_if(lateUpdates_, gone);
    std::erase_if(fixedUpdates_, gone);
    std::erase_if(startPending_, gone);
}

// ---- scenes ------------------------------------------------------------------------------------

void Engine::RegisterSceneText(const std::string& name, const std::string& text) { sceneTexts_[name] = text; }

// Tells only that a registered text or a file is there; the text is not parsed, so a load can
// still fail. A file system error counts as no scene.
bool Engine::SceneExists(const std::string& name) const {
    if (sceneTexts_.count(name)) return true;
    std::error_code ec;
    return std::filesystem::is_regular_file(Paths::Content() / "scenes" / (name + ".json"), ec);
}

// Builds the trees detached, with nothing placed in a scene. A registered text wins over a file of
// the same name, and `roots` is left alone on failure.
bool Engine::BuildScene(const std::string& name, std::vector<std::shared_ptr<GameObject>>& roots) {
    std::string text, file;
    if (auto it = sceneTexts_.find(name); it != sceneTexts_.end()) {
        text = it->second;
        file = name + ".json";
    } else {
        // The name becomes part of a path, so "a/b" and "../b" are refused here.
        if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
            Log::Error("Scene '" + name + "' couldn't be loaded: not a scene name");
            return false;
        }
        std::string why;
        if (!ReadContentFile("scenes/" + name + ".json", text, file, why)) {
            Log::Error("Scene '" + name + "' couldn't be loaded: no file " + file);
            return false;
        }
    }
    BuiltScene built;
    std::string error;
    if (!SceneData::BuildScene(text, file, built, error)) {
        Log::Error("Scene '" + name + "' couldn't be loaded: " + error);
        return false;
    }
    if (built.name != name) {
        Log::Error("Scene '" + name + "' couldn't be loaded: " + file + " names the scene \"" + built.name + "\"");
        // These trees were built but will not be handed to anyone, so they are released here.
        SceneData::ReleaseTree(built.roots);
        return false;
    }
    roots = std::move(built.roots);
    return true;
}

// Reading and building happen now, so a bad scene is reported to the caller at once; only the
// switch waits for the end of a frame.
bool Engine::LoadScene(const std::string& name) {
    std::vector<std::shared_ptr<GameObject>> roots;
    if (!BuildScene(name, roots)) return false;
    pendingLoads_.push_back({name, std::move(roots), nullptr});
    return true;
}

// The building is done inside this call too; what is put off is the activation.
std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    std::vector<std::shared_ptr<GameObject>> roots;
    if (!BuildScene(name, roots)) {
        // isDone is set along with failed, so a caller waiting for isDone does not wait forever.
        op->failed = true;
        op->isDone = true;
        return op;
    }
    op->progress = 0.9f;
    pendingLoads_.push_back({name, std::move(roots), op});
    return op;
}

// Switches before returning. Call it between frames, because the step loops count on their lists
// not shrinking while they run.
bool Engine::LoadSceneNow(const std::string& name) {
    std::vector<std::shared_ptr<GameObject>> roots;
    if (!BuildScene(name, roots)) return false;
    SwitchScene(name, std::move(roots));
    return true;
}

// Callers build the new trees beforehand, so a scene that fails to build leaves the old one
// running. Roots of the persistent scene are not touched.
void Engine::SwitchScene(const std::string& name, std::vector<std::shared_ptr<GameObject>> roots) {
    // The old scene goes first: its disable and destroy notifications run before the new scene wakes.
    auto old = active_->roots_;
    for (auto& r : old) Destroy(r.get());
    ProcessDestroyed();
    active_->roots_.clear();
    // These copies would otherwise keep the old objects, and the assets they hold, alive through
    // ReleaseUnused.
    old.clear();
    // What only the old scene used goes with it; the new scene's objects already hold theirs.
    AssetDatabase::ReleaseUnused();
    // Named before the roots are added, so the new scene's Awake calls already see the new name.
    active_->name = name;
    AddRoots(std::move(roots), active_.get());
}

void Engine::DontDestroyOnLoad(GameObject& go) {
    GameObject* root = go.transform_->root()->gameObject();
    if (root != &go) Log::Warning("DontDestroyOnLoad keeps the root of \"" + go.name + "\", \"" + root->name + "\"");
    if (root->scene_ == persistent_.get() || !root->inScene_) return;
    // Keeps the tree alive between leaving one scene's list and entering the other. No lifecycle
    // calls are made, as only the owner changes.
    auto self = std::static_pointer_cast<GameObject>(root->shared_from_this());
    auto& roots = active_->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), self), roots.end());
    persistent_->roots_.push_back(self);
    WalkAll(*root, [this](GameObject& g) { g.scene_ = persistent_.get(); });
}

// Active scene first, then the persistent one, without roots that are dead but not yet removed.
// The pointers are not owning, so do not hold them past the next ProcessDestroyed.
std::vector<GameObject*> Engine::Roots() const {
    std::vector<GameObject*> out;
    for (const Scene* s : {active_.get(), persistent_.get()})
        for (const auto& r : s->roots_)
            if (r->IsAlive()) out.push_back(r.get());
    return out;
}

Ref<GameObject> Engine::FindById(const std::string& sceneId) const {
    for (GameObject* root : Roots()) {
        GameObject* found = nullptr;
        root->VisitTree(true, [&](const GameObject& g) {
            if (g.sceneId == sceneId) found = const_cast<GameObject*>(&g);
            // Returning false ends the visit at the first match. With the same id in both scenes,
            // the active scene's object is found.
            return !found;
        });
        if (found) return Ref<GameObject>(found);
    }
    return {};
}

// Copies by way of scene data: the original is dumped and a new tree built from the result, so
// state that the dump leaves out is not carried over.
Ref<GameObject> Engine::Instantiate(const GameObject& original, Transform* parent) {
    JsonWithLines doc;
    doc.root = SceneData::DumpObject(original);
    std::shared_ptr<GameObject> copy;
    std::string error;
    if (!SceneData::BuildObject(doc, "", "copy of " + original.name, NewObjectId(), copy, error)) {
        Log::Error("Cannot instantiate \"" + original.name + "\": " + error);
        return {};
    }
    // Set before placing, so the copy's Awake already sees the "(Clone)" name.
    copy->name = original.name + "(Clone)";
    return PlaceCopy(std::move(copy), parent);
}

// Awake and OnEnable run in here if the copy is active, before the caller gets the reference;
// Start waits for the next start step.
Ref<GameObject> Engine::PlaceCopy(std::shared_ptr<GameObject> copy, Transform* parent) {
    GameObject* raw = copy.get();
    if (parent) AddChild(std::move(copy), parent);
    else AddRoot(std::move(copy));
    return Ref<GameObject>(raw);
}

// Builds from the template's parsed data, so no file is read per copy, and unlike a copied object
// the result gets no "(Clone)" suffix here.
Ref<GameObject> Engine::Instantiate(const Prefab& prefab, Transform* parent) {
    std::shared_ptr<GameObject> copy;
    std::string error;
    if (!SceneData::BuildObject(prefab.data, "", prefab.file, NewObjectId(), copy, error)) {
        Log::Error("Cannot instantiate template \"" + prefab.path + "\": " + error);
        return {};
    }
    return PlaceCopy(std::move(copy), parent);
}

void Destroy(Object* obj, float delaySeconds) { Engine::Get().Destroy(obj, delaySeconds); }

}  // namespace arbook
