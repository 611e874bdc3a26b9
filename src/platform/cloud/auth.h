#pragma once
// The sign-in service of an app instance: e-mail and password sign-in, and the current user, which
// is kept across runs of the app (in the data folder) until it signs out or its password is reset.
#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/task.h"

namespace arbook::cloud {

namespace detail {
class AppCore;
}

struct User {
    std::string UserId;
    std::string Email;
    bool operator==(const User&) const = default;
};

class Auth {
public:
    Auth() = default;  // no service: every call faults

    // Faults with a text containing "There is no user record corresponding to this identifier" for an
    // unknown e-mail, "The password is invalid" for a wrong password, and "Too many failed sign-in
    // attempts" while the account is blocked after repeated failures.
    Task<User> SignInWithEmailAndPasswordAsync(std::string email, std::string password) const;
    std::optional<User> CurrentUser() const;
    // Forgets the user at once; the session ends in the store too.
    void SignOut() const;

    explicit operator bool() const { return core_ != nullptr; }

private:
    friend class App;
    explicit Auth(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::AppCore> core_;
};

}  // namespace arbook::cloud
