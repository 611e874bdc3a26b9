/*
 * Holds subscribers as shared entries in the order they came and raises them from a copy of the
 * list, so a callback may change the list during a raise. Unsubscribe marks an entry as well as
 * erasing it, because such a copy may still hold it. Entries with dead owners are left out of the
 * count and swept out at the next raise.
 */
#include "platform/tracker/target_event.h"

#include <algorithm>

#include "platform/core/object.h"

namespace arbook {
namespace {
template <class E>
bool OwnerGone(const E& e) {
    if (!e.hasOwner) return false;
    auto owner = e.owner.lock();
    return !owner || !owner->IsAlive();
}
}  // namespace

TargetEvent::Token TargetEvent::Subscribe(std::function<void()> callback, const Object* owner) {
    auto e = std::make_shared<Entry>();
    e->token = next_++;
    e->callback = std::move(callback);
    if (owner) {
        // An owner the engine does not hold (none does, once alive) cannot be watched: treat it as no owner.
        e->owner = owner->weak_from_this();
        e->hasOwner = !e->owner.expired();
    }
    entries_.push_back(e);
    return e->token;
}

bool TargetEvent::Unsubscribe(Token token) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [token](const auto& e) { return e->token == token; });
    if (it == entries_.end()) return false;
    (*it)->removed = true;
    entries_.erase(it);
    return true;
}

void TargetEvent::Invoke() {
    std::erase_if(entries_, [](const auto& e) { return OwnerGone(*e); });
    auto snapshot = entries_;
    for (const auto& e : snapshot) {
        // Checked again after the sweep above, since an earlier callback in this same raise may
        // have unsubscribed this entry or destroyed its owner.
        if (e->removed || OwnerGone(*e)) continue;
        if (e->callback) e->callback();
    }
}

std::size_t TargetEvent::SubscriberCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !OwnerGone(*e); }));
}

}  // namespace arbook
