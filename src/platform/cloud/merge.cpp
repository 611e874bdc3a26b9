/*
 * Updates the stored map in place, calling itself where both sides hold a map; the sent map is
 * only read.
 */
#include "platform/cloud/merge.h"

namespace arbook::cloud {

void MergeFields(ValueMap& stored, const ValueMap& sent) {
    for (const auto& [name, value] : sent) {
        auto it = stored.find(name);
        if (it == stored.end()) {
            stored.emplace(name, value);
        } else if (value.IsMap() && it->second.IsMap()) {
            MergeFields(it->second.AsMap(), value.AsMap());
        } else {
            // Also replaces a stored map when a scalar is sent.
            it->second = value;
        }
    }
}

}  // namespace arbook::cloud
