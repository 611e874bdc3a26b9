/*
 * Puts a wrapper around each connection it makes, which asks the shared backend before it forwards
 * a call. InjectNext sets a count of faults; each call in scope takes one and throws, so the inner
 * service never sees it. The count and its settings sit in the backend under one mutex, so all
 * connections draw on the same faults.
 */
#include "platform/cloud/fault_injection.h"

#include "platform/cloud/error.h"

namespace arbook::cloud {
namespace {

// Shares ownership of the backend, so the fault state stays alive as long as a connection does.
class InterceptedService : public Service {
public:
    InterceptedService(std::shared_ptr<FaultInjectionBackend> owner, std::unique_ptr<Service> inner)
        : owner_(std::move(owner)), inner_(std::move(inner)) {}

    SignInResult SignIn(const std::string& email, const Secret& password) override {
        owner_->Intercept(FaultScope::AllCalls);
        return inner_->SignIn(email, password);
    }
    void SignOut(const std::string& token) override {
        owner_->Intercept(FaultScope::AllCalls);
        inner_->SignOut(token);
    }
    void Set(const std::string& token, const std::string& collection, const std::string& id, const ValueMap& fields,
             bool merge, const std::string& writeId) override {
        owner_->Intercept(FaultScope::Writes);
        inner_->Set(token, collection, id, fields, merge, writeId);
    }
    std::vector<StoredDocument> Query(const std::string& token, const std::string& collection,
                                      const std::vector<FieldFilter>& filters) override {
        owner_->Intercept(FaultScope::Queries);
        return inner_->Query(token, collection, filters);
    }
    // The start-up check of a saved sign-in is not one of the app's calls: faults are left for those.
    bool SessionLive(const std::string& token) override { return inner_->SessionLive(token); }

private:
    std::shared_ptr<FaultInjectionBackend> owner_;
    std::unique_ptr<Service> inner_;
};

}  // namespace

void FaultInjectionBackend::InjectNext(int count, FaultKind kind, FaultScope scope, std::string message) {
    std::lock_guard lock(mutex_);
    // Replaces whatever was left: a count of 3 followed by a count of 1 leaves one fault.
    remaining_ = count;
    kind_ = kind;
    scope_ = scope;
    message_ = message.empty() ? "the cloud service is unavailable (injected fault)" : std::move(message);
}

void FaultInjectionBackend::Clear() {
    std::lock_guard lock(mutex_);
    remaining_ = 0;
}

int FaultInjectionBackend::Remaining() const {
    std::lock_guard lock(mutex_);
    return remaining_;
}

std::unique_ptr<Service> FaultInjectionBackend::Connect(const AppOptions& options) {
    // shared_from_this needs a backend that is already held by a shared_ptr.
    return std::make_unique<InterceptedService>(shared_from_this(), inner_->Connect(options));
}

void FaultInjectionBackend::Intercept(FaultScope call) {
    std::lock_guard lock(mutex_);
    if (remaining_ <= 0) return;
    // With two faults set for Writes, a query or sign-in returns here and the count stays 2.
    if (scope_ != FaultScope::AllCalls && scope_ != call) return;
    --remaining_;
    if (kind_ == FaultKind::Cancel) throw CallCanceled();
    throw CloudError(ErrorCode::Unavailable, message_);
}

}  // namespace arbook::cloud
