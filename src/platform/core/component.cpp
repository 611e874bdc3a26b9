/*
 * Keeps a count of the components in memory and answers questions that depend on the owning
 * object. A change of the enabled flag reaches the engine only while that object is in a scene.
 */
#include "platform/core/component.h"

#include <atomic>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace arbook {

namespace {
std::atomic<std::size_t> liveComponents{0};
}

Component::Component() { ++liveComponents; }
Component::~Component() { --liveComponents; }
std::size_t Component::LiveCount() { return liveComponents.load(); }

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::TypeName() const {
    // Returned by reference, so the empty fallback has to outlive the call.
    static const std::string kNone;
    const TypeInfo* t = Registry::Get().TypeOf(*this);
    return t ? t->name : kNone;
}

bool Component::isActiveAndEnabled() const {
    return IsAlive() && enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabledInternal(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (gameObject_ && gameObject_->inScene_) Engine::Get().EnabledChanged(*this);
}

}  // namespace arbook
