#include "platform/cloud/app_core.h"

#include <chrono>
#include <future>
#include <map>

#include "platform/cloud/cloud_service.h"
#include "platform/cloud/merge.h"
#include "platform/cloud/session_file.h"

#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/write_failures.h"

namespace arbook::cloud::detail {

AppCore::AppCore(std::string name, AppOptions options, std::shared_ptr<Backend> backend, std::string configError,
                 std::filesystem::path dataDir)
    : name_(std::move(name)),
      options_(std::move(options)),
      backend_(std::move(backend)),
      configError_(std::move(configError)),
      sessionFile_(SessionFile(dataDir, name_)),
      outbox_(OutboxFile(dataDir, name_)),
      worker_("cloud " + name_) {
    // A tiny local file: the sign-in of the last run is known as soon as the instance exists.
    if (auto saved = LoadSession(sessionFile_); saved && saved->projectId == options_.ProjectId)
        session_ = Session{saved->userId, saved->email, saved->token};
    if (session_) CheckSavedSession();
    // Writes an earlier run accepted locally go out first.
    if (!outbox_.Empty()) worker_.Post([this] { Flush(); });
}

void AppCore::CheckSavedSession() {
    // Asked once, before anyone reads the current user: a session the store has ended (password reset,
    // signed out elsewhere, a forged file) must not look like a parent signed in. A store that cannot
    // answer in time leaves the sign-in as it was: the first call will tell.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> live = answer->get_future();
    const std::string token = session_->token;
    worker_.Post([this, answer, token] {
        try {
            answer->set_value(Connected().SessionLive(token));
        } catch (const std::exception&) {
            answer->set_value(true);
        }
    });
    if (live.wait_for(std::chrono::seconds(5)) != std::future_status::ready || live.get()) return;
    session_.reset();
    RemoveSession(sessionFile_);
    Log::Info("Cloud app \"" + name_ + "\": the saved sign-in has ended (signed out elsewhere or the password was "
              "reset); nobody is signed in");
}

AppCore::~AppCore() {
    // No retry fires once the instance is going; what is still queued stays on disk for the next run.
    retry_.Stop();
}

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
    // Writes of this parent that waited for a sign-in go now.
    if (!outbox_.Empty()) {
        nextFlush_ = {};
        worker_.Post([this] { Flush(); });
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

Task<void> AppCore::Write(QueuedWrite write, std::string token) {
    TaskSource<void> source;
    Task<void> task = source.GetTask();
    worker_.Post([this, source, write = std::move(write), token = std::move(token)]() mutable {
        const bool queueable = backend_ && backend_->Remote() && !write.userId.empty() && configError_.empty();
        Settle(source, [&] {
            try {
                // Behind writes that wait, a new one waits too: the store gets them in the order they were made.
                if (queueable && !outbox_.Empty()) {
                    Flush();
                    if (!outbox_.Empty()) return outbox_.Append(write);
                }
                try {
                    Connected().Set(token, write.collection, write.id, write.fields, write.merge, write.writeId);
                } catch (const CloudError& e) {
                    if (queueable && e.code() == ErrorCode::Unavailable) {
                        outbox_.Append(write);  // accepted locally
                        return RetryLater();
                    }
                    if (e.code() == ErrorCode::Unauthenticated && !token.empty()) EndSession(token);
                    throw;
                }
            } catch (const CloudError& e) {
                // Neither stored nor queued (a full disk, a damaged store, a queue that cannot grow): said
                // once per cause, and counted. Refusals of the write itself are the caller's to show.
                const ErrorCode c = e.code();
                if (c == ErrorCode::Unavailable || c == ErrorCode::DataLoss || c == ErrorCode::Internal)
                    WriteFailures::Report(std::string("Cloud: ") + e.what(), "Cloud app \"" + name_ +
                                                                           "\": a write cannot be made: " + e.what());
                throw;
            }
        });
    });
    return task;
}

std::vector<StoredDocument> AppCore::QueryOwnWrites(Service& service, const std::string& token,
                                                   const std::string& collection,
                                                   const std::vector<FieldFilter>& filters) {
    auto session = CurrentSession();
    std::vector<const QueuedWrite*> queued;
    for (std::size_t i = 0; session && i < outbox_.Size(); ++i) {
        const QueuedWrite& w = outbox_.At(i);
        if (w.collection == collection && w.userId == session->userId) queued.push_back(&w);
    }
    if (queued.empty()) return service.Query(token, collection, filters);
    // A queued write can make a document match that the store holds unmatched (or not at all): all of
    // the caller's documents of the collection are read, the queue goes on top, then the filters.
    std::vector<FieldFilter> own;
    for (const auto& f : filters)
        if (f.field == kOwnerField) own.push_back(f);
    std::map<std::string, ValueMap> docs;
    for (auto& d : service.Query(token, collection, own.empty() ? filters : own)) docs[d.id] = std::move(d.fields);
    for (const QueuedWrite* w : queued) {
        ValueMap& doc = docs[w->id];
        if (w->merge)
            MergeFields(doc, w->fields);
        else
            doc = w->fields;
    }
    std::vector<StoredDocument> out;
    for (auto& [id, fields] : docs)
        if (MatchesAll(fields, filters)) out.push_back({id, std::move(fields)});
    return out;  // by id, as the store answers
}

void AppCore::Flush() {
    if (std::chrono::steady_clock::now() < nextFlush_) return;  // backing off; the timer comes back
    while (!outbox_.Empty()) {
        auto session = CurrentSession();
        // Sent as the parent who made them, once that parent is signed in again; several at once where
        // the backend can (one request to a server).
        if (!session || session->userId != outbox_.Front().userId) return;
        const auto batch = outbox_.Oldest(kFlushBatch, session->userId);
        std::vector<WriteOutcome> outcomes;
        try {
            outcomes = Connected().SetMany(session->token, batch);
        } catch (const std::exception&) {
            return RetryLater();  // cancelled or failed on the way: tried again
        }
        if (outcomes.empty()) return RetryLater();
        for (const WriteOutcome& o : outcomes) {
            if (o.code == ErrorCode::Unauthenticated) return EndSession(session->token);
            // Anything but a refusal of this very write (the settings, the server) may pass later.
            if (o.code != ErrorCode::None && o.code != ErrorCode::PermissionDenied && o.code != ErrorCode::InvalidArgument)
                return RetryLater();
            if (o.code != ErrorCode::None) {
                // Refused for good (the access rule, a bad value): it can never be stored.
                const QueuedWrite& w = outbox_.Front();
                Log::Error("Cloud: a write to " + w.collection + "/" + w.id + " waiting in the local queue was refused: " +
                           o.text);
            }
            outbox_.PopFront();
        }
    }
    failedFlushes_ = 0;
}

void AppCore::RetryLater() {
    // 250 ms, doubling up to 30 s, while the store stays out of reach.
    using namespace std::chrono;
    auto delay = milliseconds(std::min<std::int64_t>(250LL << std::min(failedFlushes_, 7), 30000));
    ++failedFlushes_;
    nextFlush_ = steady_clock::now() + delay;
    retry_.Schedule(delay, [this] { worker_.Post([this] { Flush(); }); });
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
