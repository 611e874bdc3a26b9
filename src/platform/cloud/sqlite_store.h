#pragma once
// The embedded store: one SQLite file in WAL mode with full syncs, so a commit that returned is on disk
// and a crash at any point leaves the last committed state. Several connections (threads or processes)
// may share the file; writers take turns.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/cloud/document_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace arbook::cloud {

class SqliteStore : public DocumentStore {
public:
    // Opens (creating if missing) the store file and its folder. Throws CloudError:
    // Unavailable if it cannot be opened, DataLoss if it is not a store of this app.
    explicit SqliteStore(const std::filesystem::path& file);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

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
    // The session is then read together with the document a write reads, and FindSession takes that
    // answer. With no such session the document is not shown.
    void ActFor(const std::string& tokenDigest) override;
    void DeleteSession(const std::string& tokenDigest) override;
    void DeleteSessionsOf(const std::string& userId) override;
    void PutDocumentOnce(const std::string& writeId, const std::string& collection, const std::string& id,
                         const std::string& owner, const ValueMap& fields) override;
    // The body is kept encoded: these read and write it as it is.
    bool GetEncodedDocument(const std::string& collection, const std::string& id, std::string& body) override;
    void PutEncodedDocument(const std::string& writeId, const std::string& collection, const std::string& id,
                            const std::string& owner, std::string_view body) override;

    // "ok" for a sound file, else SQLite's list of problems.
    std::string IntegrityCheck();
    const std::filesystem::path& File() const { return file_; }

private:
    class Statement;
    Statement& Prepared(const char* sql);
    void Exec(const char* sql);
    void CreateSchema();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::map<const char*, std::unique_ptr<Statement>> statements_;
    bool inTransaction_ = false;
    // The document last read in the open write transaction, so that writing it back needs no second
    // lookup by key. Forgotten when the transaction ends and when a write changes rows otherwise.
    struct ReadRow {
        std::string collection, id, owner;
        std::int64_t rowid = 0;
        bool valid = false;
    } lastRead_;
    std::string body_;  // the encoded document being written, kept to reuse its buffer
    // What a transaction read says nothing once it has ended: the row read and the session's answer.
    void ForgetTransactionReads();
    // The session named by ActFor, and its answer once read (within the write transaction).
    struct SessionLookup {
        std::string digest, userId;
        bool asked = false, answered = false, live = false;
    } session_;
    // Writers of one file in this process queue on this lock, woken in turn, rather than on SQLite's
    // busy handler, which sleeps and retries; the busy timeout is left to writers in other processes.
    std::shared_ptr<std::timed_mutex> writers_;
    std::unique_lock<std::timed_mutex> writing_;
};

}  // namespace arbook::cloud
