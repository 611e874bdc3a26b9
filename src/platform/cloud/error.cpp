/*
 * Maps each error code to a fixed text, which CloudError puts in front of its message.
 */
#include "platform/cloud/error.h"

namespace arbook::cloud {

const char* ErrorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::None: return "ok";
        case ErrorCode::InvalidArgument: return "invalid-argument";
        case ErrorCode::InvalidSettings: return "invalid-settings";
        case ErrorCode::InvalidApiKey: return "invalid-api-key";
        case ErrorCode::Unauthenticated: return "unauthenticated";
        case ErrorCode::PermissionDenied: return "permission-denied";
        case ErrorCode::UserNotFound: return "user-not-found";
        case ErrorCode::WrongPassword: return "wrong-password";
        case ErrorCode::TooManyRequests: return "too-many-requests";
        case ErrorCode::AlreadyExists: return "already-exists";
        case ErrorCode::Unavailable: return "unavailable";
        case ErrorCode::DataLoss: return "data-loss";
        case ErrorCode::Internal: return "internal";
    }
    // Reached only by a value outside the enum, such as a cast integer. Leaving out a default case
    // lets compilers warn when a new code has no name here.
    return "unknown";
}

}  // namespace arbook::cloud
