#pragma once
// What an app instance is behind its handles: its options, its backend connection, its worker thread
// and its signed-in session. Internal to the cloud layer.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/app_options.h"
#include "platform/cloud/error.h"
#include "platform/cloud/outbox.h"
#include "platform/cloud/retry_timer.h"
#include "platform/cloud/service.h"
#include "platform/cloud/task.h"
#include "platform/core/worker.h"

namespace arbook::cloud::detail {

struct Session {
    std::string userId;
    std::string email;
    std::string token;
};

class AppCore {
public:
    // `configError` non-empty: the settings were bad and every call faults with it.
    // Reads the saved session of this instance from the data folder.
    AppCore(std::string name, AppOptions options, std::shared_ptr<Backend> backend, std::string configError,
            std::filesystem::path dataDir);
    // Runs what is queued, then stops the worker.
    ~AppCore();

    // A handle for the core that, if it is dropped last on the worker, hands the deletion to the
    // main thread (a thread cannot join itself).
    static std::shared_ptr<AppCore> Make(std::string name, AppOptions options, std::shared_ptr<Backend> backend,
                                         std::string configError, std::filesystem::path dataDir);

    // A strong handle while the instance lives; empty once it is being destroyed.
    std::shared_ptr<AppCore> Self() const { return self_.lock(); }

    const std::string& Name() const { return name_; }
    const AppOptions& Options() const { return options_; }
    bool OnWorker() const { return std::this_thread::get_id() == worker_.ThreadId(); }

    std::optional<Session> CurrentSession() const;
    // On the worker after a sign-in: remembers the session in memory and in the data folder.
    void StartSession(const SignInResult& result);
    // Forgets the session if it still is the one with this token (memory now, file on the worker).
    void EndSession(const std::string& token);

    // Runs work(service) on the worker; the task completes with its result, or faults or ends
    // cancelled as the work throws.
    template <class T, class F>
    Task<T> Run(F work) {
        TaskSource<T> source;
        Task<T> task = source.GetTask();
        worker_.Post([this, source, work = std::move(work)]() mutable { Settle(source, [&] { return work(Connected()); }); });
        return task;
    }

    // Ends the task with what `body` returns, or as it throws.
    template <class T, class F>
    static void Settle(TaskSource<T>& source, F&& body) {
        try {
            if constexpr (std::is_void_v<T>) {
                body();
                source.SetResult();
            } else {
                source.SetResult(body());
            }
        } catch (const CloudError& e) {
            source.SetFaulted(e.code(), e.what());
        } catch (const CallCanceled&) {
            source.SetCanceled();
        } catch (const std::exception& e) {
            source.SetFaulted(ErrorCode::Internal, std::string("internal: ") + e.what());
        }
    }

    // Posts plain work (no task) to the worker.
    void Post(std::function<void(Service*)> work);

    // Sets a document as the signed-in user. With a server store, a write that cannot reach it (or
    // comes while earlier ones wait) is kept in the local queue and the task completes: the write is
    // accepted locally and sent, in order, once the store answers again.
    Task<void> Write(QueuedWrite write, std::string token);
    // On the worker: the store's answer to a query of the signed-in user, with that user's writes still
    // in the local queue applied in order, so that a read sees every write made before it, sent or not.
    std::vector<StoredDocument> QueryOwnWrites(Service& service, const std::string& token, const std::string& collection,
                                               const std::vector<FieldFilter>& filters);
    // Writes accepted locally and not yet in the store.
    std::size_t PendingWrites() const { return outbox_.Size(); }

private:
    Service& Connected();
    void CheckSavedSession();
    // On the worker: sends queued writes, oldest first, until the queue is empty or the store fails.
    void Flush();
    // Queued writes sent together at most.
    static constexpr std::size_t kFlushBatch = 64;
    void RetryLater();

    std::string name_;
    AppOptions options_;
    std::shared_ptr<Backend> backend_;
    std::string configError_;
    std::filesystem::path sessionFile_;
    bool loggedConnectError_ = false;
    std::weak_ptr<AppCore> self_;

    mutable std::mutex sessionMutex_;
    std::optional<Session> session_;

    std::unique_ptr<Service> service_;  // used on the worker only
    Outbox outbox_;                     // used on the worker only (but its size)
    int failedFlushes_ = 0;
    std::chrono::steady_clock::time_point nextFlush_{};  // no attempt before then (backoff)
    RetryTimer retry_;                  // stopped first; posts to the worker
    Worker worker_;                     // last: stopped before anything it uses goes
};

// A faulted task for a call that cannot even be queued (an empty handle).
template <class T>
Task<T> FaultedTask(ErrorCode code, const std::string& message) {
    TaskSource<T> source;
    source.SetFaulted(code, CloudError(code, message).what());
    return source.GetTask();
}

}  // namespace arbook::cloud::detail
