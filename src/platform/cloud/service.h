#pragma once
// What a cloud project answers, call by call. One Service is one connection, made for and used by one
// worker thread; calls block that thread (never the main one) and fail by throwing CloudError or
// CallCanceled. A Backend makes the connections of an app instance.
#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/app_options.h"
#include "platform/cloud/document_store.h"
#include "platform/cloud/error.h"
#include "platform/cloud/outbox.h"
#include "platform/cloud/password.h"

namespace arbook::cloud {

// How one write of SetMany ended: ErrorCode::None, or the failure and its full text.
struct WriteOutcome {
    ErrorCode code = ErrorCode::None;
    std::string text;
};

struct SignInResult {
    std::string userId;
    std::string email;  // as the account has it
    std::string token;  // the session's bearer token; proves who calls from now on
};

class Service {
public:
    virtual ~Service() = default;
    virtual SignInResult SignIn(const std::string& email, const Secret& password) = 0;
    virtual void SignOut(const std::string& token) = 0;
    // Sets a document (merge or whole) as the user of `token`. A write with a `writeId` that was
    // applied already (an answer lost, a resend after a restart) succeeds without applying it again.
    virtual void Set(const std::string& token, const std::string& collection, const std::string& id,
                     const ValueMap& fields, bool merge, const std::string& writeId) = 0;
    virtual std::vector<StoredDocument> Query(const std::string& token, const std::string& collection,
                                              const std::vector<FieldFilter>& filters) = 0;
    // Sets the writes in order as the user of `token`: one outcome for each write tried, in order. A
    // backend across a network sends them in one request. Fewer outcomes than writes: the rest were not
    // tried. By default one Set after another, up to the first failure that is not a refusal of that
    // very write (the store out of reach, the session ended).
    virtual std::vector<WriteOutcome> SetMany(const std::string& token, const std::vector<const QueuedWrite*>& writes) {
        std::vector<WriteOutcome> out;
        for (const QueuedWrite* w : writes) {
            try {
                Set(token, w->collection, w->id, w->fields, w->merge, w->writeId);
                out.push_back({});
            } catch (const CloudError& e) {
                out.push_back({e.code(), e.what()});
                if (e.code() != ErrorCode::PermissionDenied && e.code() != ErrorCode::InvalidArgument) break;
            }
        }
        return out;
    }
    // Whether the store still knows the session of `token` (false once signed out, reset or forged).
    // Throws CloudError when the store cannot say.
    virtual bool SessionLive(const std::string& token) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Called on the worker thread that will use the connection. Throws CloudError.
    virtual std::unique_ptr<Service> Connect(const AppOptions& options) = 0;
    // True for a store across a network: a write that cannot reach it waits in the app's local queue.
    // The embedded store lives in the data folder itself, where the queue would be.
    virtual bool Remote() const { return false; }
};

}  // namespace arbook::cloud
