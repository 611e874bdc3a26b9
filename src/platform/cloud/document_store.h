#pragma once
// The narrow storage interface every cloud backend implements (the embedded SQLite store and the
// PostgreSQL server store). It stores and finds; it decides nothing, but for one thing: the check of a
// sign-in's password hash and its throttling (BeginSignIn, FinishSignIn), which a server store must run
// itself, since its callers' database role is on every device. The other rules (merge, access) live
// above it in CloudService and run unchanged over any store; the server store holds the access rule
// in the database as well.
//
// One store object is one connection, used by one thread at a time. Calls outside a write transaction
// see committed data; a write transaction sees its own writes. Failures throw CloudError:
// Unavailable (busy, I/O), DataLoss (unreadable data), AlreadyExists (an e-mail taken).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/cloud/value.h"

namespace arbook::cloud {

struct StoredDocument {
    std::string id;
    ValueMap fields;
};

// A top-level field equal to a value, type-strictly; a missing field equals nothing, not even null.
struct FieldFilter {
    std::string field;
    Value value;
};

bool MatchesAll(const ValueMap& fields, const std::vector<FieldFilter>& filters);

struct Account {
    std::string userId;
    std::string email;      // as it was given
    std::string emailKey;   // folded for comparison; unique
    std::string passwordHash;
    int failedSignIns = 0;
    std::int64_t blockedUntilMs = 0;  // sign-ins refused until then (ms since the epoch)
    std::int64_t createdMs = 0;
};

// What a sign-in learns before the password is checked: never the stored hash itself.
struct SignInChallenge {
    std::string hashSettings;  // the stored hash's algorithm, cost and salt (HashSettings)
    int failedSignIns = 0;
    std::int64_t blockedForMs = 0;  // above 0: sign-ins are refused for this long yet
};

enum class SignInOutcome { SignedIn, WrongPassword, Blocked, NoAccount };

struct SignInCheck {
    SignInOutcome outcome = SignInOutcome::NoAccount;
    std::string userId, email;      // SignedIn
    std::int64_t blockedForMs = 0;  // WrongPassword (the block it set, or 0) and Blocked
};

class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    // A write transaction; Begin waits a bounded time for other writers, then throws Unavailable.
    virtual void BeginWrite() = 0;
    // Durable once it returns.
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;

    // Small facts about the store itself (schema version, project id, key digest).
    virtual std::optional<std::string> GetMeta(const std::string& key) = 0;
    virtual void PutMeta(const std::string& key, const std::string& value) = 0;

    // A document belongs to an owner (a user id, or "" for none); the owner narrows queries.
    virtual std::optional<ValueMap> GetDocument(const std::string& collection, const std::string& id) = 0;
    virtual void PutDocument(const std::string& collection, const std::string& id, const std::string& owner,
                             const ValueMap& fields) = 0;
    // Documents of `collection` (only those of `owner` when given) that match every filter, by id.
    virtual std::vector<StoredDocument> Query(const std::string& collection, const std::optional<std::string>& owner,
                                              const std::vector<FieldFilter>& filters) = 0;

    virtual std::optional<Account> FindAccountByEmail(const std::string& emailKey) = 0;
    virtual std::optional<Account> FindAccountById(const std::string& userId) = 0;
    // Ordered by e-mail.
    virtual std::vector<Account> ListAccounts() = 0;
    // Inserts or replaces by user id; AlreadyExists if another account has the e-mail key.
    virtual void PutAccount(const Account& account) = 0;

    // Sessions are kept by the digest of their token, never the token.
    virtual void PutSession(const std::string& tokenDigest, const std::string& userId, std::int64_t createdMs) = 0;
    // The user id of a live session.
    virtual std::optional<std::string> FindSession(const std::string& tokenDigest) = 0;
    virtual void DeleteSession(const std::string& tokenDigest) = 0;
    virtual void DeleteSessionsOf(const std::string& userId) = 0;

    // A sign-in in two halves, with the slow hashing between them. The first says how the account's
    // password is hashed (nullopt: no such account). The second, in one write transaction, compares
    // `candidateHash` (HashWithSettings of the given password) with the stored hash and keeps the
    // count and the block of failures: a wrong one counts (and blocks after BlockAfterFailures), a
    // right one forgives the `failuresSeen` it was read after, stores `rehash` (if not empty) as the
    // new hash, and opens the session `tokenDigest`. A blocked account is refused before any of it.
    // These defaults run the rule over the account calls with the caller's clock; a store that keeps
    // accounts from its callers runs it itself, with its own clock.
    virtual std::optional<SignInChallenge> BeginSignIn(const std::string& emailKey, std::int64_t nowMs);
    virtual SignInCheck FinishSignIn(const std::string& emailKey, const std::string& candidateHash,
                                     const std::string& rehash, const std::string& tokenDigest, int failuresSeen,
                                     std::int64_t nowMs);

    // The session (by its digest) whose user the following calls act for. A store that enforces the
    // access rule itself (row-level security) narrows what it shows and takes to that user.
    virtual void ActFor(const std::string& tokenDigest) { (void)tokenDigest; }

    // PutDocument, unless the write with this id was applied already (and then nothing): a write sent
    // again after a lost answer or a restart is not applied twice. The id is kept with the document's
    // owner.
    virtual void PutDocumentOnce(const std::string& writeId, const std::string& collection, const std::string& id,
                                 const std::string& owner, const ValueMap& fields) = 0;

    // GetDocument and PutDocument (PutDocumentOnce when writeId is not empty) with the fields in their
    // encoded form (value_codec.h), so that a merge works on the stored bytes without building the
    // document. A store that keeps that form reads and writes it as it is; the defaults convert.
    // Get fills `body` and says whether the document exists.
    virtual bool GetEncodedDocument(const std::string& collection, const std::string& id, std::string& body);
    virtual void PutEncodedDocument(const std::string& writeId, const std::string& collection, const std::string& id,
                                    const std::string& owner, std::string_view body);

    // A write of its own (never inside BeginWrite): PutDocumentOnce (PutDocument for an empty write id)
    // if the document is stored as `expected` now, and the session `tokenDigest` is live and `owner`'s.
    // True: done. False: nothing was written, because something differed (or, for some stores, the
    // write had been applied already); the caller finds out which under the document's lock. A server
    // store checks it all in one statement, so a merge onto what its connection last wrote costs one
    // round trip; this default runs it as a plain write transaction.
    virtual bool PutDocumentIfUnchanged(const std::string& tokenDigest, const std::string& writeId,
                                        const std::string& collection, const std::string& id,
                                        const std::string& owner, const ValueMap& expected, const ValueMap& fields);
    // Whether PutDocumentIfUnchanged saves the store work (a server round trip): then the service
    // remembers what each connection wrote last and writes onto it conditionally.
    virtual bool ConditionalWriteSavesRoundTrips() const { return false; }
};

// Runs a write transaction: commits when the body returns, rolls back when it throws.
template <class F>
auto InWriteTransaction(DocumentStore& store, F&& body) {
    store.BeginWrite();
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            store.Commit();
        } else {
            auto r = body();
            store.Commit();
            return r;
        }
    } catch (...) {
        store.Rollback();
        throw;
    }
}

}  // namespace arbook::cloud
