/*
 * Keeps documents, accounts and sessions in one SQLite file, through one connection and a set of
 * reused prepared statements. A write runs from BeginWrite, which takes a lock shared within the
 * process and then SQLite's own write lock, to Commit or Rollback, which give up both. In between,
 * a document read leaves its row in lastRead_ and, after ActFor, the session's answer in session_,
 * so the write back and FindSession can do without a second lookup. Bodies are stored encoded; the
 * ValueMap methods encode or decode around the same calls.
 */
#include "platform/cloud/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <system_error>
#include <vector>

#include "platform/cloud/error.h"
#include "platform/cloud/value_codec.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace arbook::cloud {
namespace {

constexpr int kSchemaVersion = 1;
// Spent separately on the process lock and on SQLite's lock, so BeginWrite may wait about 10 s in
// the worst case.
constexpr int kBusyTimeoutMs = 5000;

[[noreturn]] void Fail(sqlite3* db, int rc, const std::string& what) {
    std::string text = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // Extended result codes are on, and their low byte is the primary code:
    // SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT. Without the mask
    // such codes would fall through to Internal.
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: throw CloudError(ErrorCode::Unavailable, "the cloud store is busy (" + text + ")");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: throw CloudError(ErrorCode::DataLoss, "the cloud store is damaged (" + text + ")");
        case SQLITE_CONSTRAINT: throw CloudError(ErrorCode::AlreadyExists, text);
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_PERM: throw CloudError(ErrorCode::Unavailable, "the cloud store cannot be used (" + text + ")");
        default: throw CloudError(ErrorCode::Internal, text);
    }
}

// The writer lock of a store file, shared by every connection to it in this process.
std::shared_ptr<std::timed_mutex> WriterLock(const std::filesystem::path& file) {
    static std::mutex mutex;
    // Weak pointers, so the map does not keep a lock alive: it goes with the last store that holds
    // it, and the next opening puts a new one in the same slot.
    static std::map<std::string, std::weak_ptr<std::timed_mutex>> locks;
    std::error_code ec;
    // Different spellings of one path must give one key, or two stores on the same file would each
    // get a lock of their own.
    auto key = std::filesystem::weakly_canonical(file, ec).string();
    if (ec) key = file.string();
    std::lock_guard lock(mutex);
    auto& slot = locks[key];
    auto found = slot.lock();
    if (!found) slot = found = std::make_shared<std::timed_mutex>();
    return found;
}

// SQLite's memory statistics take a lock of the whole process around every allocation, and nothing
// here reads them. They can only be turned off before SQLite starts; later the call is refused and
// changes nothing.
void WithoutMemoryStatistics() {
    // A local static, so the call is made once in the process, even if several threads open stores
    // together.
    static const int rc = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)rc;
}

// Resets a statement however its scope is left, so no statement keeps a read open between calls.
template <class S>
struct Reset {
    S& s;
    ~Reset() { s.Done(); }
};

}  // namespace

// One prepared statement, owned until destruction. The usual round is Bind, Step until false, then
// Done, after which it can be bound again.
class SqliteStore::Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
        // A failed prepare leaves stmt_ null, so nothing leaks although the destructor does not
        // run for a constructor that throws.
        if (rc != SQLITE_OK) Fail(db, rc, "prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }

    // Text and bytes are bound in place, not copied: they must outlive the statement's use, which ends
    // at Done (the Reset guard), and a temporary cannot be bound.
    Statement& Bind(int i, const std::string& text) {
        Check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC));
        return *this;
    }
    Statement& Bind(int, std::string&&) = delete;
    Statement& BindBlob(int, std::string&&) = delete;
    Statement& BindBlob(int i, std::string_view bytes) {
        Check(sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC));
        return *this;
    }
    Statement& Bind(int i, std::int64_t v) {
        Check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        // An INSERT, UPDATE or DELETE without returned rows does all its work in the first step
        // and gives false. On an error, Fail reads the connection's message before the caller's
        // Reset guard touches the statement.
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail(db_, rc, "statement");
    }
    // Valid until the next step or Done.
    std::string_view TextView(int col) const {
        // The text is asked for before its length: sqlite3_column_text may convert the value, and
        // the byte count has to be that of the converted text. NULL and empty text both give an
        // empty view; IsNull tells them apart.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
    }
    std::string Text(int col) const { return std::string(TextView(col)); }
    std::string_view Blob(int col) const {
        // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both come
        // out as an empty view.
        auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
    }
    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    void Done() {
        // Resetting ends the read but keeps the bindings, which point into the caller's strings;
        // clearing them leaves no pointer to memory that may soon be gone. Calling this twice is
        // harmless.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Fail(db_, rc, "bind");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

namespace {

// The store holds e-mails, password hashes, session digests and every family's children: its folder is
// the owner's alone (0700) and its files too (0600), whatever the umask. SQLite gives its -wal and -shm
// files the mode of the main file. Files left readable by an earlier version are tightened, with one line.
void KeepToOwner(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> tightened;
    // Sets one path's mode if it differs. Missing paths and failed changes are passed over without
    // throwing, and only a change that succeeded is listed: a file at 0644 becomes 0600 and is
    // logged, one already at 0600 is left alone.
    auto restrict = [&](const fs::path& p, fs::perms wanted) {
        auto st = fs::status(p, ec);
        if (ec || !fs::exists(st)) return;
        if ((st.permissions() & fs::perms::all) == wanted) return;
        fs::permissions(p, wanted, fs::perm_options::replace, ec);
        if (!ec) tightened.push_back(p.string());
    };
    // A bare file name has no parent path, so the mode of the current folder is not touched.
    if (file.has_parent_path()) {
        MakeOwnersFolder(file.parent_path(), ec);
        if (KeepFolderToOwner(file.parent_path())) tightened.push_back(file.parent_path().string());
    }
    if (!fs::exists(file, ec)) {
        // Made here so it never exists with wider rights, not even for a moment.
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // A failed open is not reported here. If another process made the file first, O_EXCL
        // refuses and the pass below still sets its mode. The empty file made here is a valid new
        // database to SQLite.
        if (fd >= 0) ::close(fd);
    }
    const auto rw = fs::perms::owner_read | fs::perms::owner_write;
    // Side files are named by appending to the whole file name, so x.db has x.db-wal, not x-wal.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) restrict(fs::path(file.string() + suffix), rw);
    if (!tightened.empty()) {
        std::string list;
        for (const auto& t : tightened) list += (list.empty() ? "" : ", ") + t;
        Log::Warning("The cloud store's files were open to other users; now the owner's only: " + list);
    }
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file) : file_(file) {
    KeepToOwner(file);
    // Comes after KeepToOwner, which makes a missing file, so the path can be resolved in full and
    // later openings arrive at the same key.
    writers_ = WriterLock(file);
    // Tied to the lock but not holding it; BeginWrite locks it.
    writing_ = std::unique_lock<std::timed_mutex>(*writers_, std::defer_lock);
    WithoutMemoryStatistics();
    // NOMUTEX leaves out SQLite's locking of the connection, so a store must not be used by two
    // threads at once. The writer lock asks for more: a transaction has to end on the thread that
    // began it.
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. It carries the message,
        // so it is read first, and it must still be closed.
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw CloudError(ErrorCode::Unavailable, "the cloud store " + file.string() + " cannot be opened: " + why);
    }
    try {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_extended_result_codes(db_, 1);
        // WAL keeps readers and the writer apart; FULL syncs the log at every commit, so an
        // acknowledged write survives a crash or power cut.
        {
            Statement wal(db_, "PRAGMA journal_mode=WAL");
            if (!wal.Step() || wal.Text(0) != "wal")
                throw CloudError(ErrorCode::Unavailable, "the cloud store cannot use write-ahead logging");
            wal.Done();
        }
        // Unlike WAL mode, this setting is not kept in the file; each connection has to set it.
        Exec("PRAGMA synchronous=FULL");
        CreateSchema();
    } catch (...) {
        // The destructor does not run when the constructor throws. Statements go first, because
        // sqlite3_close refuses a connection that still has any.
        statements_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteStore::~SqliteStore() {
    if (inTransaction_) Rollback();
    statements_.clear();
    sqlite3_close(db_);
}

void SqliteStore::Exec(const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    // Fail takes its text from the connection, so SQLite's copy of the message is freed unread;
    // freeing null does nothing.
    sqlite3_free(err);
    if (rc != SQLITE_OK) Fail(db_, rc, "statement");
}

SqliteStore::Statement& SqliteStore::Prepared(const char* sql) {
    // The key is the pointer, not the text, so pass only string literals: a reused buffer would
    // find the statement of its former text. Each caller of one literal shares one statement, so
    // its use must end before the next begins.
    auto it = statements_.find(sql);
    if (it == statements_.end()) it = statements_.emplace(sql, std::make_unique<Statement>(db_, sql)).first;
    return *it->second;
}

void SqliteStore::CreateSchema() {
    // The tables and the version check share one write transaction: stores opening the same file
    // together take turns, and a refused version undoes whatever was created.
    BeginWrite();
    try {
        // The documents table keeps its rowid, unlike those declared WITHOUT ROWID, because
        // lastRead_ finds a row by it. The documents_by_owner index also yields one owner's
        // documents in id order, as Query wants them.
        Exec(R"sql(
            CREATE TABLE IF NOT EXISTS meta(
                key TEXT PRIMARY KEY,
                value TEXT NOT NULL) WITHOUT ROWID;
            CREATE TABLE IF NOT EXISTS documents(
                collection TEXT NOT NULL,
                id TEXT NOT NULL,
                owner TEXT NOT NULL,
                body BLOB NOT NULL,
                UNIQUE(collection, id));
            CREATE INDEX IF NOT EXISTS documents_by_owner ON documents(collection, owner, id);
            CREATE TABLE IF NOT EXISTS accounts(
                user_id TEXT PRIMARY KEY,
                email TEXT NOT NULL,
                email_key TEXT NOT NULL UNIQUE,
                password_hash TEXT NOT NULL,
                failed_sign_ins INTEGER NOT NULL,
                blocked_until_ms INTEGER NOT NULL,
                created_ms INTEGER NOT NULL) WITHOUT ROWID;
            CREATE TABLE IF NOT EXISTS sessions(
                token_digest TEXT PRIMARY KEY,
                user_id TEXT NOT NULL,
                created_ms INTEGER NOT NULL) WITHOUT ROWID;
            CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions(user_id);
            CREATE TABLE IF NOT EXISTS applied_writes(
                seq INTEGER PRIMARY KEY,
                write_id TEXT NOT NULL UNIQUE,
                owner TEXT NOT NULL);
        )sql");
        // Read only after the tables exist, since preparing the lookup needs meta. No row means a
        // new store, which is stamped with the current version.
        auto version = GetMeta("schema");
        if (!version) {
            PutMeta("schema", std::to_string(kSchemaVersion));
        } else if (*version != std::to_string(kSchemaVersion)) {
            throw CloudError(ErrorCode::DataLoss, "the cloud store " + file_.string() + " has schema version " +
                                                      *version + "; this build reads version " +
                                                      std::to_string(kSchemaVersion));
        }
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
}

// Transactions do not nest: a second call on the same store throws std::system_error from the lock
// it already owns, and leaves the open transaction as it was.
void SqliteStore::BeginWrite() {
    // IMMEDIATE takes the write lock at once (waiting for other writers up to the busy timeout),
    // so a read-merge-write never has to be retried after another writer slipped in.
    if (!writing_.try_lock_for(std::chrono::milliseconds(kBusyTimeoutMs)))
        throw CloudError(ErrorCode::Unavailable, "the cloud store is busy (other writers held it for " +
                                                     std::to_string(kBusyTimeoutMs / 1000) + " s)");
    try {
        auto& s = Prepared("BEGIN IMMEDIATE");
        Reset<Statement> r{s};
        s.Step();
    } catch (...) {
        // The lock belongs to the store, not to this scope, and Rollback does nothing while
        // inTransaction_ is false, so it must be released here.
        writing_.unlock();
        throw;
    }
    inTransaction_ = true;
    ForgetTransactionReads();
}

void SqliteStore::ForgetTransactionReads() {
    // Another writer may change the row or the session once the lock is free. Only the flags are
    // cleared; the strings keep their buffers.
    lastRead_.valid = false;
    session_.asked = false;
}

void SqliteStore::Commit() {
    auto& s = Prepared("COMMIT");
    Reset<Statement> r{s};
    // If this throws, the transaction still counts as open and the writer lock stays held, so the
    // caller must call Rollback.
    s.Step();
    inTransaction_ = false;
    ForgetTransactionReads();
    writing_.unlock();
}

void SqliteStore::Rollback() noexcept {
    // Makes the call harmless after a failed BeginWrite or a finished Commit.
    if (!inTransaction_) return;
    inTransaction_ = false;
    ForgetTransactionReads();
    // SQLite ends the transaction by itself on some errors, such as a full disk, and is then back
    // in autocommit mode with nothing to roll back. Prepared is avoided because it can throw,
    // which would end the program in a noexcept function.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (writing_.owns_lock()) writing_.unlock();
}

std::optional<std::string> SqliteStore::GetMeta(const std::string& key) {
    auto& s = Prepared("SELECT value FROM meta WHERE key = ?1");
    Reset<Statement> r{s};
    s.Bind(1, key);
    if (!s.Step()) return std::nullopt;
    // The copy is made before the guard resets the statement and ends the life of the column's
    // bytes.
    return s.Text(0);
}

void SqliteStore::PutMeta(const std::string& key, const std::string& value) {
    auto& s = Prepared("INSERT INTO meta(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    Reset<Statement> r{s};
    s.Bind(1, key).Bind(2, value).Step();
}

std::optional<ValueMap> SqliteStore::GetDocument(const std::string& collection, const std::string& id) {
    if (!GetEncodedDocument(collection, id, body_)) return std::nullopt;
    return DecodeFields(body_);
}

bool SqliteStore::GetEncodedDocument(const std::string& collection, const std::string& id, std::string& body) {
    // A write that acts for a session reads the session with the document, in one statement: no row
    // means no such session, and the caller, refused, sees nothing.
    const bool withSession = inTransaction_ && session_.asked && !session_.answered;
    // Both statements put rowid, owner and body in columns 0 to 2, so the code below serves
    // either. The LEFT JOIN keeps a live session apart from a missing document: no row means no
    // session, a row with a NULL rowid means a session but no document.
    auto& s = withSession ? Prepared("SELECT d.rowid, d.owner, d.body, s.user_id FROM sessions s LEFT JOIN documents d "
                                     "ON d.collection = ?1 AND d.id = ?2 WHERE s.token_digest = ?3")
                          : Prepared("SELECT rowid, owner, body FROM documents WHERE collection = ?1 AND id = ?2");
    Reset<Statement> r{s};
    s.Bind(1, collection).Bind(2, id);
    if (withSession) s.Bind(3, session_.digest);
    const bool row = s.Step();
    if (withSession) {
        // Recorded for a missing session too, so FindSession can answer no without a query.
        session_.answered = true;
        session_.live = row;
        if (row) session_.userId.assign(s.TextView(3));
    }
    if (!row || s.IsNull(0)) return false;
    body.assign(s.Blob(2));
    // Inside a write transaction nobody else can move the row before it is written back.
    if (inTransaction_) {
        lastRead_.collection = collection;
        lastRead_.id = id;
        lastRead_.owner = s.TextView(1);
        lastRead_.rowid = s.Int(0);
        lastRead_.valid = true;
    }
    return true;
}

void SqliteStore::PutDocument(const std::string& collection, const std::string& id, const std::string& owner,
                              const ValueMap& fields) {
    // Encoding comes before any SQL, so fields the encoder refuses change nothing in the store.
    EncodeFieldsInto(fields, body_);
    PutEncodedDocument({}, collection, id, owner, body_);
}

void SqliteStore::PutDocumentOnce(const std::string& writeId, const std::string& collection, const std::string& id,
                                  const std::string& owner, const ValueMap& fields) {
    EncodeFieldsInto(fields, body_);
    PutEncodedDocument(writeId, collection, id, owner, body_);
}

void SqliteStore::PutEncodedDocument(const std::string& writeId, const std::string& collection,
                                     const std::string& id, const std::string& owner, std::string_view body) {
    // A write id already recorded inserts nothing, sqlite3_changes gives 0 and the document is
    // left alone. Run this inside a write transaction, so the id and the document are kept or lost
    // together; after a rollback the same id can be applied again.
    if (!writeId.empty()) {
        auto& s = Prepared("INSERT INTO applied_writes(write_id, owner) VALUES(?1, ?2) ON CONFLICT(write_id) DO NOTHING");
        Reset<Statement> r{s};
        s.Bind(1, writeId).Bind(2, owner).Step();
        if (sqlite3_changes(db_) != 1) return;  // applied already
    }
    // Most writes put back, with the same owner, the document just read: its row is known, and the
    // body alone is set, so neither the key index nor the owner index is touched.
    if (lastRead_.valid && lastRead_.owner == owner && lastRead_.id == id && lastRead_.collection == collection) {
        auto& s = Prepared("UPDATE documents SET body = ?2 WHERE rowid = ?1");
        Reset<Statement> r{s};
        s.Bind(1, lastRead_.rowid).BindBlob(2, body).Step();
        // The row and its owner are unchanged, so lastRead_ stays valid and another write of this
        // document takes the short way again.
        if (sqlite3_changes(db_) == 1) return;
    }
    // The owner may change below. If a document read as A's were handed to B with lastRead_ still
    // valid, a later write for A would match it, set the body alone and leave B as the owner.
    lastRead_.valid = false;
    {
        // A document of the same owner that was not read first. (An upsert with RETURNING could say
        // whether the owner changed, but SQLite keeps returned rows in a temporary table, which costs
        // more than the whole update.)
        auto& s = Prepared("UPDATE documents SET body = ?4 WHERE collection = ?1 AND id = ?2 AND owner = ?3");
        Reset<Statement> r{s};
        s.Bind(1, collection).Bind(2, id).Bind(3, owner).BindBlob(4, body).Step();
        // No change means there is no such document or it has another owner; the upsert below
        // handles both.
        if (sqlite3_changes(db_) == 1) return;
    }
    // A new document, or one handed to another owner.
    auto& s = Prepared(
        "INSERT INTO documents(collection, id, owner, body) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(collection, id) DO UPDATE SET owner = excluded.owner, body = excluded.body");
    Reset<Statement> r{s};
    s.Bind(1, collection).Bind(2, id).Bind(3, owner).BindBlob(4, body).Step();
}

std::vector<StoredDocument> SqliteStore::Query(const std::string& collection, const std::optional<std::string>& owner,
                                               const std::vector<FieldFilter>& filters) {
    auto& s = owner ? Prepared("SELECT id, body FROM documents WHERE collection = ?1 AND owner = ?2 ORDER BY id")
                    : Prepared("SELECT id, body FROM documents WHERE collection = ?1 ORDER BY id");
    Reset<Statement> r{s};
    s.Bind(1, collection);
    if (owner) s.Bind(2, *owner);
    std::vector<StoredDocument> out;
    while (s.Step()) {
        // Filters are tested here, after decoding, because the body is an encoded blob to SQL. A
        // query therefore decodes each document of the collection, or of the owner if one is
        // given, and one unreadable body fails it all.
        ValueMap fields = DecodeFields(s.Blob(1));
        if (MatchesAll(fields, filters)) out.push_back({s.Text(0), std::move(fields)});
    }
    return out;
}

namespace {
// A macro, so it joins with the WHERE or ORDER BY text into one literal, as Prepared needs. Its
// column order must match the indexes in ReadAccount.
#define ARBOOK_ACCOUNT_SELECT \
    "SELECT user_id, email, email_key, password_hash, failed_sign_ins, blocked_until_ms, created_ms FROM accounts "

// A template because Statement is a private class of SqliteStore, which a free function cannot
// name but can deduce.
template <class S>
Account ReadAccount(const S& s) {
    Account a;
    a.userId = s.Text(0);
    a.email = s.Text(1);
    a.emailKey = s.Text(2);
    a.passwordHash = s.Text(3);
    a.failedSignIns = static_cast<int>(s.Int(4));
    a.blockedUntilMs = s.Int(5);
    a.createdMs = s.Int(6);
    return a;
}

// The account a one-key lookup finds, if any.
template <class S>
std::optional<Account> AccountFound(S& s, const std::string& key) {
    Reset<S> r{s};
    s.Bind(1, key);
    if (!s.Step()) return std::nullopt;
    return ReadAccount(s);
}
}  // namespace

std::optional<Account> SqliteStore::FindAccountByEmail(const std::string& emailKey) {
    return AccountFound(Prepared(ARBOOK_ACCOUNT_SELECT "WHERE email_key = ?1"), emailKey);
}

std::optional<Account> SqliteStore::FindAccountById(const std::string& userId) {
    return AccountFound(Prepared(ARBOOK_ACCOUNT_SELECT "WHERE user_id = ?1"), userId);
}

std::vector<Account> SqliteStore::ListAccounts() {
    auto& s = Prepared(ARBOOK_ACCOUNT_SELECT "ORDER BY email_key");
    Reset<Statement> r{s};
    std::vector<Account> out;
    while (s.Step()) out.push_back(ReadAccount(s));
    return out;
}
#undef ARBOOK_ACCOUNT_SELECT

void SqliteStore::PutAccount(const Account& a) {
    // The update leaves out created_ms, so an existing account keeps its first creation time
    // whatever is passed.
    auto& s = Prepared(
        "INSERT INTO accounts(user_id, email, email_key, password_hash, failed_sign_ins, blocked_until_ms, created_ms) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(user_id) DO UPDATE SET email = excluded.email, "
        "email_key = excluded.email_key, password_hash = excluded.password_hash, "
        "failed_sign_ins = excluded.failed_sign_ins, blocked_until_ms = excluded.blocked_until_ms");
    Reset<Statement> r{s};
    s.Bind(1, a.userId).Bind(2, a.email).Bind(3, a.emailKey).Bind(4, a.passwordHash);
    s.Bind(5, static_cast<std::int64_t>(a.failedSignIns)).Bind(6, a.blockedUntilMs).Bind(7, a.createdMs);
    try {
        s.Step();
    } catch (const CloudError& e) {
        // ON CONFLICT covers user_id only, so the constraint that can still fail is the unique
        // email_key. With key k held by u1, writing u2 with k ends here, while writing u1 with k
        // is a plain update.
        if (e.code() == ErrorCode::AlreadyExists)
            throw CloudError(ErrorCode::AlreadyExists, "an account with this e-mail address exists already");
        throw;
    }
}

void SqliteStore::PutSession(const std::string& tokenDigest, const std::string& userId, std::int64_t createdMs) {
    // A digest stored before gets the new user and time instead of an error.
    auto& s = Prepared("INSERT OR REPLACE INTO sessions(token_digest, user_id, created_ms) VALUES(?1, ?2, ?3)");
    Reset<Statement> r{s};
    s.Bind(1, tokenDigest).Bind(2, userId).Bind(3, createdMs).Step();
}

void SqliteStore::ActFor(const std::string& tokenDigest) {
    // Nothing is read yet: the next GetEncodedDocument in the transaction does that. Call this
    // after BeginWrite, which clears an earlier request.
    session_.digest = tokenDigest;
    session_.asked = true;
    session_.answered = false;
}

std::optional<std::string> SqliteStore::FindSession(const std::string& tokenDigest) {
    // The answer serves one call and only for the digest that was asked; a further call queries
    // the table.
    if (session_.asked && session_.answered && session_.digest == tokenDigest) {
        session_.asked = false;
        if (!session_.live) return std::nullopt;
        return session_.userId;
    }
    // Drops a request not yet answered, so a later document read is no longer joined to the
    // session.
    session_.asked = false;
    auto& s = Prepared("SELECT user_id FROM sessions WHERE token_digest = ?1");
    Reset<Statement> r{s};
    s.Bind(1, tokenDigest);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

void SqliteStore::DeleteSession(const std::string& tokenDigest) {
    auto& s = Prepared("DELETE FROM sessions WHERE token_digest = ?1");
    Reset<Statement> r{s};
    s.Bind(1, tokenDigest).Step();
}

void SqliteStore::DeleteSessionsOf(const std::string& userId) {
    // Deletes through the sessions_by_user index; a user without sessions is no error.
    auto& s = Prepared("DELETE FROM sessions WHERE user_id = ?1");
    Reset<Statement> r{s};
    s.Bind(1, userId).Step();
}

std::string SqliteStore::IntegrityCheck() {
    // Prepared anew for each call and finalized on return, not kept in statements_. SQLite gives
    // one row per problem, joined here one to a line.
    Statement s(db_, "PRAGMA integrity_check");
    std::string out;
    while (s.Step()) {
        if (!out.empty()) out += "\n";
        out += s.Text(0);
    }
    s.Done();
    return out;
}

}  // namespace arbook::cloud
