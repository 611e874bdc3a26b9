#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace arbook {

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::TypeName() const {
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
