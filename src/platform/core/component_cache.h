#pragma once
// Whether an object has a component of a kind (a class or an interface), looked up again only when the
// object's component list changed (its length or its last component), for checks made every frame.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/core/game_object.h"

namespace arbook {

template <class T>
class HasComponentCache {
public:
    bool Get(const GameObject& go) {
        const auto& comps = go.components();
        const std::uint64_t last = comps.empty() ? 0 : comps.back()->InstanceId();  // ids are never reused
        if (comps.size() != size_ || last != last_) {
            size_ = comps.size();
            last_ = last;
            has_ = false;
            for (const auto& c : comps)
                if (dynamic_cast<T*>(c.get())) {
                    has_ = true;
                    break;
                }
        }
        return has_;
    }

private:
    std::size_t size_ = std::numeric_limits<std::size_t>::max();
    std::uint64_t last_ = 0;
    bool has_ = false;
};

}  // namespace arbook
