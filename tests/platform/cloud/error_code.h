#pragma once
// The code a cloud call fails with: ErrorCode::None when it does not throw.
#include <functional>

#include "platform/cloud/error.h"

namespace arbook::cloud::testing {

inline ErrorCode CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CloudError& e) {
        return e.code();
    }
    return ErrorCode::None;
}

}  // namespace arbook::cloud::testing
