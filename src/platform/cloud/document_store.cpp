#include "platform/cloud/document_store.h"

namespace arbook::cloud {

bool MatchesAll(const ValueMap& fields, const std::vector<FieldFilter>& filters) {
    for (const auto& f : filters) {
        auto it = fields.find(f.field);
        if (it == fields.end() || it->second != f.value) return false;
    }
    return true;
}

}  // namespace arbook::cloud
