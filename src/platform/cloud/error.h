#pragma once
// Why a cloud call failed. Workers throw CloudError; the task carries it as its fault.
#include <stdexcept>
#include <string>

namespace arbook::cloud {

enum class ErrorCode {
    None,
    InvalidArgument,     // bad collection/document id, field name or value
    InvalidSettings,     // the cloud settings are missing or wrong
    InvalidApiKey,       // the app's API key is not the project's key
    Unauthenticated,     // no signed-in user, or the session was revoked
    PermissionDenied,    // the access rule refused the call
    UserNotFound,        // sign-in: no account has this e-mail
    WrongPassword,       // sign-in: the password does not match
    TooManyRequests,     // sign-in: the account is throttled after failures
    AlreadyExists,       // portal: an account with this e-mail exists
    Unavailable,         // the store is busy or cannot be opened; may work later
    DataLoss,            // the store holds data it cannot read
    Internal,
};

const char* ErrorCodeName(ErrorCode code);

// The full text of a failure: "<code name>: <message>".
class CloudError : public std::runtime_error {
public:
    CloudError(ErrorCode code, const std::string& message)
        : std::runtime_error(std::string(ErrorCodeName(code)) + ": " + message), code_(code) {}
    ErrorCode code() const { return code_; }

private:
    ErrorCode code_;
};

// Thrown inside a worker to end a call as cancelled rather than faulted.
class CallCanceled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace arbook::cloud
