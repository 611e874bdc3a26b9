/*
 * Turns sign-in, current user and sign-out into calls on the shared app core: sign-in runs as a
 * task that starts the session, which the other two then read.
 */
#include "platform/cloud/auth.h"

#include "platform/cloud/app_core.h"

namespace arbook::cloud {

Task<User> Auth::SignInWithEmailAndPasswordAsync(std::string email, std::string password) const {
    // Shared ownership lets the lambda wipe the password although its own captures are const.
    auto secret = std::make_shared<Secret>(std::move(password));
    if (!core_) return detail::FaultedTask<User>(ErrorCode::InvalidSettings, "no cloud app instance");
    detail::AppCore* core = core_.get();
    return core_->Run<User>([core, email = std::move(email), secret](Service& service) {
        SignInResult result = service.SignIn(email, *secret);
        secret->Wipe();
        core->StartSession(result);
        return User{result.userId, result.email};
    });
}

std::optional<User> Auth::CurrentUser() const {
    if (!core_) return std::nullopt;
    auto session = core_->CurrentSession();
    if (!session) return std::nullopt;
    return User{session->userId, session->email};
}

void Auth::SignOut() const {
    if (!core_) return;
    auto session = core_->CurrentSession();
    if (!session) return;
    // The token names the session to end, here first and then in the store; the posted call does
    // nothing when it gets no service.
    core_->EndSession(session->token);
    core_->Post([token = session->token](Service* service) {
        if (service) service->SignOut(token);
    });
}

}  // namespace arbook::cloud
