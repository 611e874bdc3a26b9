#pragma once
// A found or lost event of a target handler: callbacks subscribe with a token and unsubscribe with it.
//
//   token_ = handler->found.Subscribe([this] { TrackingFound(); }, this);
//   ...
//   handler->found.Unsubscribe(token_);
//
// A callback given an owner is skipped (and dropped) once the owner is dead, so a subscriber that is
// destroyed without unsubscribing is never called. Callbacks may subscribe or unsubscribe while the event
// is raised: a callback removed meanwhile is not called, one added meanwhile waits for the next time.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace arbook {

class Object;

class TargetEvent {
public:
    using Token = std::uint64_t;  // 0 is never a valid token

    Token Subscribe(std::function<void()> callback, const Object* owner = nullptr);
    // False when the token is not (or no longer) subscribed.
    bool Unsubscribe(Token token);
    // Call every subscriber in subscription order.
    void Invoke();
    std::size_t SubscriberCount() const;

private:
    struct Entry {
        Token token = 0;
        std::function<void()> callback;
        std::weak_ptr<const Object> owner;
        bool hasOwner = false;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    Token next_ = 1;
};

}  // namespace arbook
