#pragma once
// Object: the base of everything the engine owns (scene objects, components, assets).
// Ref<T>: the handle code keeps. It is true only while the object is alive, but it holds the memory,
// so a dead object's plain fields can still be read. Never keep raw pointers across frames.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace arbook {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

private:
    // Kept first, beside the vtable pointer: the frame loop reads `runnable_` of every component.
    bool alive_ = true;

protected:
    bool runnable_ = false;  // components: alive, started, enabled and active (may get update calls)

public:
    std::string name;

    std::uint64_t InstanceId() const { return instanceId_; }
    bool IsAlive() const { return alive_; }

protected:
    friend class Engine;
    friend class GameObject;
    void MarkDead() { alive_ = false; }

private:
    std::uint64_t instanceId_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // From a raw pointer of a live engine object (or an interface that an engine object implements).
    Ref(T* raw) { Assign(raw); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : owner_(other.Owner()), ptr_(other.get()) {}

    // True only while the object is alive.
    explicit operator bool() const { return ptr_ && owner_->IsAlive(); }
    bool IsAlive() const { return static_cast<bool>(*this); }
    // True when no object is held at all (not even a dead one).
    bool IsNull() const { return ptr_ == nullptr; }

    // Access works on dead objects too, for reading their plain fields.
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    T* get() const { return ptr_; }
    const std::shared_ptr<Object>& Owner() const { return owner_; }

    // Like the engine's "== null": a dead object compares equal to nullptr.
    bool operator==(std::nullptr_t) const { return !static_cast<bool>(*this); }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return owner_ == o.Owner();
    }
    bool operator==(const T* p) const { return ptr_ == p; }

    template <class U>
    Ref<U> As() const {
        if (!ptr_) return {};
        return Ref<U>(dynamic_cast<U*>(ptr_));
    }

    void Reset() {
        owner_.reset();
        ptr_ = nullptr;
    }

private:
    void Assign(T* raw) {
        if (!raw) return;
        Object* obj;
        if constexpr (std::is_base_of_v<Object, T>) {
            obj = static_cast<Object*>(raw);
        } else {
            obj = dynamic_cast<Object*>(raw);
        }
        if (!obj) return;
        owner_ = obj->shared_from_this();
        ptr_ = raw;
    }

    std::shared_ptr<Object> owner_;
    T* ptr_ = nullptr;
};

template <class T>
Ref<T> MakeRef(T* raw) {
    return Ref<T>(raw);
}

}  // namespace arbook
