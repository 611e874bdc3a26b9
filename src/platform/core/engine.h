#pragma once
// The engine: one frame per Step(dt), the loaded scenes, object creation and destruction.
// Frame order (docs/architecture.md has the reasons):
//   1 time  2 fixed steps  3 Start  4 Update  5 scheduler routines, tweens  6 component routines
//   7 LateUpdate  8 render  9 end of frame: end-of-frame routines, main-thread continuations,
//   disable/destroy notifications of dead objects, then a pending scene load.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/engine_service.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/service_order.h"
#include "platform/core/time.h"

namespace arbook {

class Prefab;

class Engine {
public:
    static Engine& Get();
    // Destroy everything (running disable/destroy notifications), reset time, services and scene sources.
    // Test fixtures call it between cases.
    static void Reset();

    // One frame of dt seconds.
    void Step(float dt);
    // Application notifications: paused (to the background) / resumed, focus lost / gained.
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    bool InFrame() const { return inFrame_; }

    // Services driven by the frame, in ServiceOrder within each step (equal orders: in the order added).
    void AddService(EngineService* service, ServiceOrder order);
    void RemoveService(EngineService* service);

    // ---- scenes ----
    Scene& ActiveScene() { return *active_; }
    Scene& PersistentScene() { return *persistent_; }
    const std::string& ActiveSceneName() const { return active_->name; }
    // Scene files are content/scenes/NAME.json unless text was registered under the name.
    void RegisterSceneText(const std::string& name, const std::string& text);
    bool SceneExists(const std::string& name) const;
    // Replace the active scene at the end of this frame (or the next frame when called outside one).
    // The file is read now: a bad or unknown scene logs one error, returns false and changes nothing.
    bool LoadScene(const std::string& name);
    // Read now, activate once op->allowSceneActivation is true (at the end of that frame).
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Replace the active scene at once (start-up, tests); false with one logged error on failure.
    bool LoadSceneNow(const std::string& name);
    bool ReloadActiveScene() { return LoadScene(active_->name); }
    // Keep a root object (and its children) across scene loads.
    void DontDestroyOnLoad(GameObject& go);

    // ---- objects ----
    // Place a detached object tree (built by the scene loader or code) in a scene, running creation calls.
    void AddRoot(std::shared_ptr<GameObject> go, Scene* scene = nullptr);
    void AddRoots(std::vector<std::shared_ptr<GameObject>> roots, Scene* scene = nullptr);
    // Place a detached object tree under a parent (in the parent's scene), running creation calls.
    void AddChild(std::shared_ptr<GameObject> go, Transform* parent);
    // Dead at once; disable/destroy notifications at the end of the frame. With a delay: later.
    void Destroy(Object* obj, float delaySeconds = 0);
    // Copy an object tree (with its components' fields) or instantiate a template.
    Ref<GameObject> Instantiate(const GameObject& original, Transform* parent = nullptr);
    Ref<GameObject> Instantiate(const Prefab& prefab, Transform* parent = nullptr);
    Ref<GameObject> FindById(const std::string& sceneId) const;
    // Roots of the active scene, then of the persistent scene.
    std::vector<GameObject*> Roots() const;

    template <class T>
    std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<Ref<T>> out;
        for (GameObject* root : Roots())
            for (auto& r : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(r);
        return out;
    }
    template <class T>
    Ref<T> FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* root : Roots())
            if (auto r = root->GetComponentInChildren<T>(includeInactive)) return r;
        return {};
    }

    // A component's callback (or routine, or delayed call) failed: logs it once with the object path,
    // the component and the step, and disables the component; the frame goes on.
    void ComponentFailed(Component& c, const char* step, const std::string& what);
    // Runs one component callback; an exception from it ends in ComponentFailed, never leaves the frame.
    // Services that call into components (render hooks, ...) use it too.
    template <class F>
    void Guarded(Component& c, const char* step, F&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            ComponentFailed(c, step, e.what());
        } catch (...) {
            ComponentFailed(c, step, "an unknown error");
        }
    }

    // ---- used by GameObject and Component ----
    void ComponentAttached(Component& c, bool runCallbacks);
    void ActivationChanged(GameObject& go);
    void EnabledChanged(Component& c);
    std::string NewObjectId();

private:
    Engine();
    void EndOfFrame();
    void ProcessDestroyed();
    void FinalizeObject(GameObject& go, std::vector<std::shared_ptr<Object>>& keep);
    void FinalizeComponent(Component& c, std::vector<std::shared_ptr<Object>>& keep);
    void Compact();
    void SwitchScene(const std::string& name, std::vector<std::shared_ptr<GameObject>> roots);
    bool BuildScene(const std::string& name, std::vector<std::shared_ptr<GameObject>>& roots);
    void PlaceTree(GameObject& go, Scene* scene);
    Ref<GameObject> PlaceCopy(std::shared_ptr<GameObject> copy, Transform* parent);
    void UpdateActiveInHierarchy(GameObject& g, bool parentOn, std::vector<GameObject*>& turnedOn,
                                 std::vector<GameObject*>& turnedOff);
    void MarkDead(Component& c);
    template <class F>
    void ForEachService(F&& fn);
    template <class F>
    void NotifyEnabled(std::uint32_t step, F&& fn);
    void AwakeComponent(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void RefreshRunnable(Component& c);
    void BringToLife(const std::vector<GameObject*>& objects);
    void MarkDeadTree(GameObject& go);
    void DetachFromParent(GameObject& go);

    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    using ServiceList = std::vector<std::pair<ServiceOrder, EngineService*>>;
    std::shared_ptr<const ServiceList> services_ = std::make_shared<ServiceList>();
    std::map<std::string, std::string> sceneTexts_;

    // Components in creation order, by the steps they override.
    std::vector<Component*> all_;
    std::vector<Component*> updates_;
    std::vector<Component*> lateUpdates_;
    std::vector<Component*> fixedUpdates_;
    std::vector<Component*> startPending_;

    std::vector<std::shared_ptr<GameObject>> deadObjects_;
    std::vector<std::shared_ptr<Component>> deadComponents_;
    struct TimedDestroy {
        Ref<Object> target;
        float due;
    };
    std::vector<TimedDestroy> timedDestroys_;

    struct PendingLoad {
        std::string name;
        std::vector<std::shared_ptr<GameObject>> roots;
        std::shared_ptr<AsyncOperation> op;
    };
    std::vector<PendingLoad> pendingLoads_;
    float fixedAccumulator_ = 0;
    bool inFrame_ = false;
    std::uint64_t nextObjectId_ = 1;
};

// Free helpers in the engine's usual spelling.
void Destroy(Object* obj, float delaySeconds = 0);
template <class T>
void Destroy(const Ref<T>& ref, float delaySeconds = 0) {
    Destroy(ref.Owner().get(), delaySeconds);
}
inline void DontDestroyOnLoad(GameObject& go) { Engine::Get().DontDestroyOnLoad(go); }

}  // namespace arbook
