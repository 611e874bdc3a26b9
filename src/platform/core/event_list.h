#pragma once
// Events bound in scene data (button clicks, timeline and animation events, delayed calls):
// each binding names an object, a component type, a method and an optional argument.
// Code may add plain listeners too.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/object.h"

namespace arbook {

class GameObject;

// The argument of a method called by name: none, bool, int, float, string or an object.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

struct EventBinding {
    Ref<GameObject> target;
    std::string component;  // registered type name
    std::string method;
    MethodArg arg;
};

class EventList {
public:
    std::vector<EventBinding> bindings;

    // Bound methods first, in order, then listeners added by code. A binding whose target died is skipped.
    void Invoke() const;
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }
    bool Empty() const { return bindings.empty() && listeners_.empty(); }

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace arbook
