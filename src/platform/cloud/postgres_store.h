#pragma once
// The server store: the same tables as the embedded store, in a PostgreSQL database reached through
// libpq. Every statement with a value is a prepared statement; no SQL is ever built from a value.
//
// The access rule holds in the database too. Documents (and the ids of applied writes) carry row-level
// security, forced on every role: an app connection sees and writes only the rows whose owner is the
// user of the session it acts for (ActFor), so a fault in the query code above still cannot cross
// parents. The role that owns the tables is the portal's (arbook admin) and sees every row; it creates
// the tables, upgrades older ones, and grants the app's role what the app needs and no more. The app's
// role never reads accounts or sessions: it signs in, finds and ends sessions through functions of the
// owner that need the password's hash or the session's digest. An app connection must use another
// role than the owner, and is refused if its role could see every row.
//
// A merge runs with its document locked: an advisory lock on (collection, id), which also holds for a
// document that does not exist yet, and SELECT ... FOR UPDATE on the row. A merge onto what the
// connection knows is stored (PutDocumentIfUnchanged) is one conditional statement instead: the row
// lock of its UPDATE keeps concurrent writers apart, and its condition sees what they committed.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/cloud/document_store.h"
#include "platform/cloud/error.h"

struct pg_conn;
struct pg_result;

namespace arbook::cloud {

struct PostgresConnection {
    // A libpq connection string ("host=... port=... dbname=... user=..."); it never holds the password.
    std::string conninfo;
    std::string password;  // empty: none (peer or trust authentication)
};

enum class PostgresAccess {
    App,     // row-level security applies; the tables must exist already
    Portal,  // the owner of the tables: creates them when missing, sees every row
};

// The role a libpq connection string names ("user"), or "" if it names none.
std::string PostgresRoleOf(const std::string& conninfo);

class PostgresStore : public DocumentStore {
public:
    // Connects at once. Throws CloudError: Unavailable if the server cannot be reached (or its tables
    // are missing or older and only arbook admin can set them up), InvalidSettings for a role that does
    // not fit `access`, DataLoss for a database of a newer schema version. On the portal's connection,
    // `appRole` (if not empty) is the app's role, granted what the app needs.
    PostgresStore(const PostgresConnection& connection, PostgresAccess access, const std::string& appRole = {});
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    void BeginWrite() override;
    void Commit() override;
    void Rollback() noexcept override;

    std::optional<std::string> GetMeta(const std::string& key) override;
    void PutMeta(const std::string& key, const std::string& value) override;

    std::optional<ValueMap> GetDocument(const std::string& collection, const std::string& id) override;
    void PutDocument(const std::string& collection, const std::string& id, const std::string& owner,
                     const ValueMap& fields) override;
    std::vector<StoredDocument> Query(const std::string& collection, const std::optional<std::string>& owner,
                                      const std::vector<FieldFilter>& filters) override;

    std::optional<Account> FindAccountByEmail(const std::string& emailKey) override;
    std::optional<Account> FindAccountById(const std::string& userId) override;
    std::vector<Account> ListAccounts() override;
    void PutAccount(const Account& account) override;

    void PutSession(const std::string& tokenDigest, const std::string& userId, std::int64_t createdMs) override;
    std::optional<std::string> FindSession(const std::string& tokenDigest) override;
    void DeleteSession(const std::string& tokenDigest) override;
    void DeleteSessionsOf(const std::string& userId) override;

    std::optional<SignInChallenge> BeginSignIn(const std::string& emailKey, std::int64_t nowMs) override;
    SignInCheck FinishSignIn(const std::string& emailKey, const std::string& candidateHash, const std::string& rehash,
                             const std::string& tokenDigest, int failuresSeen, std::int64_t nowMs) override;

    void ActFor(const std::string& tokenDigest) override;
    void PutDocumentOnce(const std::string& writeId, const std::string& collection, const std::string& id,
                         const std::string& owner, const ValueMap& fields) override;
    bool PutDocumentIfUnchanged(const std::string& tokenDigest, const std::string& writeId,
                                const std::string& collection, const std::string& id, const std::string& owner,
                                const ValueMap& expected, const ValueMap& fields) override;
    bool ConditionalWriteSavesRoundTrips() const override { return true; }

private:
    class Result;
    // Queues a prepared statement (prepared on first use on this connection); its answer comes with
    // the next Sync, and so does its error.
    // `onResult` (if given) sees the statement's answer.
    void Send(const char* name, const char* sql, const std::vector<std::string>& params,
              std::function<void(pg_result*)> onResult = {});
    void SendPlain(const char* sql);
    // Sends what is queued and waits: the answer of the last statement, or the first error.
    Result Sync();
    Result Run(const char* name, const char* sql, std::vector<std::string> params);
    // Queues the setting the row-level security policies read, unless it is set already.
    void SetActingSession(const std::string& tokenDigest);
    void Script(const char* sql);
    ErrorCode ErrorOf(pg_result* result);
    // Outside a transaction: reconnects a connection the server dropped.
    void EnsureConnected();
    void CreateSchema(const std::string& appRole);
    void CheckSchema();

    PostgresConnection connection_;
    PostgresAccess access_;
    pg_conn* conn_ = nullptr;
    std::set<std::string> prepared_;
    struct Queued {
        bool prepare;
        std::string name;
        std::function<void(pg_result*)> onResult;
    };
    std::vector<Queued> queued_;
    // The session lookup sent by ActFor, answered with the next batch.
    struct SessionLookup {
        std::string digest;
        bool answered = false;
        std::optional<std::string> userId;
    };
    SessionLookup lookup_;
    std::string actingFor_;  // the session digest set on this connection
    bool inTransaction_ = false;
};

}  // namespace arbook::cloud
