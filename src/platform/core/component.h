#pragma once
// Component: a piece of behaviour or data attached to a GameObject.
// The engine calls a component only for the lifecycle steps its class overrides (found at compile time
// when the component is made), in the frame order written down in docs/architecture.md.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/object.h"

namespace arbook {

class GameObject;
class Transform;
class Routine;        // platform/routines/routine.h
struct RoutineHandle;  // platform/routines/routine.h

namespace lifecycle {
enum Step : std::uint32_t {
    kAwake = 1u << 0,
    kOnEnable = 1u << 1,
    kStart = 1u << 2,
    kUpdate = 1u << 3,
    kLateUpdate = 1u << 4,
    kFixedUpdate = 1u << 5,
    kOnDisable = 1u << 6,
    kOnDestroy = 1u << 7,
    kOnPause = 1u << 8,
    kOnFocus = 1u << 9,
};
}

// Per concrete component class: the answers to "is it a T, and where is its T part?", found once per
// class and T, so lookups on hot paths (GetComponent, render hooks, gaze targets) need no dynamic_cast.
// Filled on the main thread, where components are looked up.
class ComponentKind {
public:
    template <class T>
    static ComponentKind& Of() {
        static ComponentKind kind;
        return kind;
    }
    // A small number for each type asked about.
    static std::size_t NewSlot() {
        static std::atomic<std::size_t> next{0};
        return next++;
    }
    static constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN;
    static constexpr std::ptrdiff_t kNot = PTRDIFF_MIN + 1;
    // The offset of the T part from the Component part, kNot, or kUnknown (not yet asked).
    std::ptrdiff_t& Offset(std::size_t slot) {
        if (slot >= offsets_.size()) offsets_.resize(slot + 1, kUnknown);
        return offsets_[slot];
    }

private:
    std::vector<std::ptrdiff_t> offsets_;
};

class Component : public Object {
public:
    Component();
    ~Component() override;
    // Components in memory (alive or dead but still held), for leak checks.
    static std::size_t LiveCount();

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    // The registered type name of this component ("" if its class is not registered).
    const std::string& TypeName() const;

    // Enabled flag; components that are not behaviours are always enabled.
    bool enabled() const { return enabled_; }
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool HasStarted() const { return started_; }

    // Same-object component lookups (see GameObject for the full set).
    template <class T>
    Ref<T> GetComponent() const;

    // Lifecycle. Override what the class needs; leave the rest alone so the engine skips it.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

    // Which lifecycle steps the class overrides (set when the component is made).
    std::uint32_t callbackMask() const { return mask_; }
    void SetCallbackMask(std::uint32_t m) { mask_ = m; }
    // The component's exact class (set by whoever makes it; null for one made without it).
    ComponentKind* kind() const { return kind_; }
    void SetKind(ComponentKind* k) { kind_ = k; }
    // Set the mask and kind of a component just made as a T.
    template <class T>
    void PrepareAs();

protected:
    void SetEnabledInternal(bool value);

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    ComponentKind* kind_ = nullptr;
    std::uint32_t mask_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableNotified_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool finalized_ = false;
};

// A component with a designer-visible enabled flag.
class Behaviour : public Component {
public:
    void SetEnabled(bool value) { SetEnabledInternal(value); }

    // Routines run by this behaviour (defined in platform/routines; include routine.h to use them).
    // They end when it is disabled, its object is deactivated or it is destroyed. A routine runs at once
    // up to its first wait; starting one on a behaviour that is not active and enabled logs an error and
    // returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    // Ends a routine of this behaviour; a finished, empty or other runner's handle is ignored.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Calls a registered method without arguments by name after delaySeconds of game time (at the
    // earliest on the next frame). Pending calls survive disabling and end when the behaviour is destroyed.
    void Invoke(const std::string& method, float delaySeconds);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& method) const;
};

// The lifecycle steps a class overrides, read off its member types.
template <class T>
constexpr std::uint32_t CallbackMaskOf() {
    using namespace lifecycle;
    std::uint32_t m = 0;
#define ARBOOK_OVERRIDES(fn, bit) \
    if constexpr (!std::is_same_v<decltype(&T::fn), decltype(&Component::fn)>) m |= bit;
    ARBOOK_OVERRIDES(Awake, kAwake)
    ARBOOK_OVERRIDES(OnEnable, kOnEnable)
    ARBOOK_OVERRIDES(Start, kStart)
    ARBOOK_OVERRIDES(Update, kUpdate)
    ARBOOK_OVERRIDES(LateUpdate, kLateUpdate)
    ARBOOK_OVERRIDES(FixedUpdate, kFixedUpdate)
    ARBOOK_OVERRIDES(OnDisable, kOnDisable)
    ARBOOK_OVERRIDES(OnDestroy, kOnDestroy)
    ARBOOK_OVERRIDES(OnApplicationPause, kOnPause)
    ARBOOK_OVERRIDES(OnApplicationFocus, kOnFocus)
#undef ARBOOK_OVERRIDES
    return m;
}

template <class T>
void Component::PrepareAs() {
    static_assert(std::is_base_of_v<Component, T>);
    mask_ = CallbackMaskOf<T>();
    kind_ = &ComponentKind::Of<T>();
}

// c as a T, or null: dynamic_cast's answer, looked up once per class of c and T.
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        ComponentKind* kind = c->kind();
        if (!kind) return dynamic_cast<T*>(c);
        static const std::size_t slot = ComponentKind::NewSlot();
        std::ptrdiff_t& offset = kind->Offset(slot);
        if (offset == ComponentKind::kUnknown) {
            T* t = dynamic_cast<T*>(c);
            offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : ComponentKind::kNot;
            return t;
        }
        if (offset == ComponentKind::kNot) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
    }
}
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace arbook
