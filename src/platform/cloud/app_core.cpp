#include "platform/cloud/app_core.h"

#include "platform/cloud/session_file.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"

namespace arbook::cloud::detail {

AppCore::AppCore(std::string name, AppOptions options, std::shared_ptr<Backend> backend, std::string configError,
                 std::filesystem::path dataDir)
    : name_(std::move(name)),
      options_(std::move(options)),
      backend_(std::move(backend)),
      configError_(std::move(configError)),
      sessionFile_(SessionFile(dataDir, name_)),
      worker_("cloud " + name_) {
    // A tiny local file: the sign-in of the last run is known as soon as the instance exists.
    if (auto saved = LoadSession(sessionFile_); saved && saved->projectId == options_.ProjectId)
        session_ = Session{saved->userId, saved->email, saved->token};
}

AppCore::~AppCore() = default;

std::shared_ptr<AppCore> AppCore::Make(std::string name, AppOptions options, std::shared_ptr<Backend> backend,
                                       std::string configError, std::filesystem::path dataDir) {
    auto* core = new AppCore(std::move(name), std::move(options), std::move(backend), std::move(configError),
                             std::move(dataDir));
    std::shared_ptr<AppCore> handle(core, [](AppCore* c) {
        if (c->OnWorker())
            MainThread::Post([c] { delete c; });
        else
            delete c;
    });
    core->self_ = handle;
    return handle;
}

std::optional<Session> AppCore::CurrentSession() const {
    std::lock_guard lock(sessionMutex_);
    return session_;
}

void AppCore::StartSession(const SignInResult& r) {
    std::string previous;
    {
        std::lock_guard lock(sessionMutex_);
        if (session_) previous = session_->token;
        session_ = Session{r.userId, r.email, r.token};
    }
    if (!SaveSession(sessionFile_, {r.userId, r.email, r.token, options_.ProjectId}))
        Log::Warning("Cloud: the sign-in cannot be kept for the next run (" + sessionFile_.string() +
                     " cannot be written)");
    // The replaced session is ended in the store too; failing that changes nothing for this user.
    if (!previous.empty() && previous != r.token && service_) {
        try {
            service_->SignOut(previous);
        } catch (const std::exception&) {
        }
    }
}

void AppCore::EndSession(const std::string& token) {
    {
        std::lock_guard lock(sessionMutex_);
        if (!session_ || session_->token != token) return;
        session_.reset();
    }
    worker_.Post([this] {
        // A sign-in queued after the sign-out has saved its own session by now if it ran first;
        // only remove the file when no session is current.
        std::lock_guard lock(sessionMutex_);
        if (!session_) RemoveSession(sessionFile_);
    });
}

void AppCore::Post(std::function<void(Service*)> work) {
    worker_.Post([this, work = std::move(work)] {
        Service* service = nullptr;
        try {
            service = &Connected();
        } catch (const std::exception&) {
        }
        try {
            work(service);
        } catch (const std::exception&) {
        }
    });
}

Service& AppCore::Connected() {
    if (!configError_.empty()) throw CloudError(ErrorCode::InvalidSettings, configError_);
    if (!service_) {
        if (!backend_) throw CloudError(ErrorCode::InvalidSettings, "the app instance has no cloud backend");
        try {
            service_ = backend_->Connect(options_);
        } catch (const CloudError& e) {
            // Said once per instance; every call still faults with the same text.
            if (!loggedConnectError_) Log::Error("Cloud app \"" + name_ + "\": " + e.what());
            loggedConnectError_ = true;
            throw;
        }
    }
    return *service_;
}

}  // namespace arbook::cloud::detail
