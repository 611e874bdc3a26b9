#pragma once
// The rules of a cloud project, written once over the narrow DocumentStore so that every storage
// backend keeps them the same:
//  - the app's API key must be the project's (recorded by the first client of a new store);
//  - sign-in by e-mail (compared case-insensitively) and an argon2id password hash, with a growing
//    block of an account after repeated failures;
//  - access: a signed-in user queries and writes only documents whose "ParentId" is its own user id;
//  - set with merge (the rules of MergeFields, applied to the stored bytes) runs inside one write
//    transaction; on a server store, onto a document this connection wrote last, it is one conditional
//    write that the store refuses if the document or the session changed meanwhile, and then it runs
//    again under the document's lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/service.h"

namespace arbook::cloud {

// The field that names a document's owner: a parent reads and writes only documents holding its user id there.
inline constexpr const char* kOwnerField = "ParentId";

struct ServiceConfig {
    HashCost hashCost = HashCost::Interactive;
    // Milliseconds since the epoch; tests move it to see throttling end.
    std::function<std::int64_t()> nowMs;
};

// Failed sign-ins allowed before an account is blocked, and the block: 1 s after the third
// failure in a row, doubling with each further failure, at most 5 minutes.
inline constexpr int kFreeFailedSignIns = 2;
inline constexpr std::int64_t kFirstBlockMs = 1000;
inline constexpr std::int64_t kLongestBlockMs = 5 * 60 * 1000;
std::int64_t BlockAfterFailures(int failures);

// The e-mail as compared: ASCII letters folded to lower case.
std::string FoldEmail(const std::string& email);

// Records the project in a new store, or checks that the store is this project's.
// Throws InvalidSettings (no project id or key, another project) or InvalidApiKey.
void EnsureProject(DocumentStore& store, const AppOptions& options);

// Checks a collection name or document id; throws InvalidArgument.
void CheckPathSegment(const std::string& segment, const char* what);

// A backend that runs the rules over a store it opens for each connection.
class StoreBackend : public Backend {
public:
    using Opener = std::function<std::unique_ptr<DocumentStore>()>;
    StoreBackend(Opener open, ServiceConfig config, bool remote)
        : open_(std::move(open)), config_(std::move(config)), remote_(remote) {}
    std::unique_ptr<Service> Connect(const AppOptions& options) override;
    bool Remote() const override { return remote_; }

private:
    Opener open_;
    ServiceConfig config_;
    bool remote_;
};

class CloudService : public Service {
public:
    // Checks the project (EnsureProject) at once.
    CloudService(std::unique_ptr<DocumentStore> store, const AppOptions& options, ServiceConfig config);

    SignInResult SignIn(const std::string& email, const Secret& password) override;
    void SignOut(const std::string& token) override;
    void Set(const std::string& token, const std::string& collection, const std::string& id, const ValueMap& fields,
             bool merge, const std::string& writeId) override;
    std::vector<StoredDocument> Query(const std::string& token, const std::string& collection,
                                      const std::vector<FieldFilter>& filters) override;

    bool SessionLive(const std::string& token) override;

    // The user id of the live session of `token`; throws Unauthenticated.
    std::string UserOf(const std::string& token);
    // The caller's document, or nothing when there is none; another parent's is refused
    // (PermissionDenied).
    std::optional<ValueMap> Get(const std::string& token, const std::string& collection, const std::string& id);

    DocumentStore& Store() { return *store_; }

private:
    // The digest under which the store keeps the session; throws Unauthenticated for no token.
    std::string SessionDigest(const std::string& token);
    std::string Authenticate(const std::string& token);
    // Authenticate in two halves, so that a server store can send the session lookup together with
    // the statements between them: the first names the session (its digest), the second checks it.
    std::string StartAuthenticate(const std::string& token);
    std::string FinishAuthenticate(const std::string& digest);
    std::int64_t Now() const;

    // A document as this connection last wrote it, for the session that wrote it.
    struct Known {
        std::string collection;
        std::string id;
        std::string digest;
        std::string user;
        ValueMap fields;
    };
    static constexpr std::size_t kKnownDocuments = 8;
    void Remember(Known known);

    std::unique_ptr<DocumentStore> store_;
    ServiceConfig config_;
    // The app sends the same token with every call: its digest is made once. (The session itself is
    // still looked up on every call, so an ended one fails at once.)
    Secret digestedToken_;
    std::string tokenDigest_;
    // A write's stored and new document, encoded; kept to reuse their buffers.
    std::string stored_, body_;
    std::vector<Known> known_;  // the most recently written last
};

}  // namespace arbook::cloud
