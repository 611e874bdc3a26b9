#include "platform/cloud/postgres_store.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/cloud/cloud_service.h"
#include "platform/cloud/error.h"
#include "platform/cloud/value_codec.h"

namespace arbook::cloud {
namespace {

// Version 1 granted every table to PUBLIC; version 2 grants each role only what it needs.
constexpr const char* kSchemaVersion = "2";
constexpr const char* kFindSession = "SELECT arbook_session_user($1::text)";
// Transaction lock that keeps two first-time schema setups apart.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7306871242013451)";

// Created by the owner (the portal's role) on first use.
constexpr const char* kTables = R"sql(
    CREATE TABLE meta(
        key text PRIMARY KEY,
        value text NOT NULL);
    CREATE TABLE documents(
        collection text COLLATE "C" NOT NULL,
        id text COLLATE "C" NOT NULL,
        owner text COLLATE "C" NOT NULL,
        body bytea NOT NULL,
        search jsonb NOT NULL,
        PRIMARY KEY(collection, id));
    CREATE INDEX documents_by_owner ON documents(collection, owner, id);
    CREATE INDEX documents_search ON documents USING gin(search jsonb_path_ops);
    CREATE TABLE accounts(
        user_id text COLLATE "C" PRIMARY KEY,
        email text NOT NULL,
        email_key text COLLATE "C" NOT NULL UNIQUE,
        password_hash text NOT NULL,
        failed_sign_ins integer NOT NULL,
        blocked_until_ms bigint NOT NULL,
        created_ms bigint NOT NULL);
    CREATE TABLE sessions(
        token_digest text COLLATE "C" PRIMARY KEY,
        user_id text COLLATE "C" NOT NULL,
        created_ms bigint NOT NULL);
    CREATE INDEX sessions_by_user ON sessions(user_id);
    CREATE TABLE applied_writes(
        write_id text COLLATE "C" PRIMARY KEY,
        owner text COLLATE "C" NOT NULL);
)sql";

// Who may do what, run on the tables of any version (and again on each upgrade; it replaces what it
// makes). Nothing is granted to PUBLIC. The app's role (granted by arbook_grant_app) reads meta, and
// reaches documents and applied_writes only through row-level security, forced on every role: the
// policies read the acting session from the connection's "arbook.session" setting and admit only the
// rows of that session's user, so the database itself knows whose rows a connection may touch.
// Accounts and sessions it never touches: it signs in, finds and ends sessions through SECURITY
// DEFINER functions (running as the owner, with a fixed search_path) that each need a password's hash
// or a session's digest, neither of which it can read. So "arbook.session" set to anything but the
// digest of a live session admits nothing, and the digests are known only to their devices.
// The throttling of sign-ins lives here too, on the database's clock, so no client can skip it.
std::string SecurityScript() {
    return std::string(R"sql(
    REVOKE ALL ON meta, documents, accounts, sessions, applied_writes FROM PUBLIC;
    ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
    CREATE OR REPLACE FUNCTION arbook_is_portal() RETURNS boolean LANGUAGE sql STABLE AS
        $$ SELECT pg_has_role(current_user, relowner, 'MEMBER') FROM pg_class WHERE oid = 'documents'::regclass $$;
    CREATE OR REPLACE FUNCTION arbook_now_ms() RETURNS bigint LANGUAGE sql VOLATILE AS
        $$ SELECT (extract(epoch FROM clock_timestamp()) * 1000)::bigint $$;
    CREATE OR REPLACE FUNCTION arbook_block_after(failures integer) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$
        SELECT CASE WHEN failures <= )sql") +
           std::to_string(kFreeFailedSignIns) + " THEN 0::bigint WHEN failures - " +
           std::to_string(kFreeFailedSignIns) + " - 1 >= 20 THEN " + std::to_string(kLongestBlockMs) +
           "::bigint ELSE least(" + std::to_string(kFirstBlockMs) + "::bigint << (failures - " +
           std::to_string(kFreeFailedSignIns) + " - 1), " + std::to_string(kLongestBlockMs) + R"sql(::bigint) END $$;
    -- PL/pgSQL, whose plan is kept per connection: the row policies call it with every statement.
    CREATE OR REPLACE FUNCTION arbook_session_user(digest text) RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER AS
        $$ BEGIN RETURN (SELECT user_id FROM sessions WHERE token_digest = digest); END $$;
    CREATE OR REPLACE FUNCTION arbook_sign_out(digest text) RETURNS void LANGUAGE sql SECURITY DEFINER AS
        $$ DELETE FROM sessions WHERE token_digest = digest $$;
    -- What a sign-in needs before hashing: the hash's algorithm, cost and salt, never the hash.
    CREATE OR REPLACE FUNCTION arbook_sign_in_settings(wanted text)
        RETURNS TABLE(hash_settings text, failed integer, blocked_for_ms bigint)
        LANGUAGE sql SECURITY DEFINER AS $$
        SELECT substring(password_hash FROM '^(.*[$])'), failed_sign_ins,
               greatest(0, blocked_until_ms - arbook_now_ms())
        FROM accounts WHERE email_key = wanted $$;
    CREATE OR REPLACE FUNCTION arbook_sign_in(wanted text, candidate text, rehash text, digest text, failures_seen integer)
        RETURNS TABLE(outcome text, signed_in_user text, signed_in_email text, wait_ms bigint)
        LANGUAGE plpgsql SECURITY DEFINER AS $body$
    DECLARE
        a accounts;
        now_ms bigint := arbook_now_ms();
        block bigint;
    BEGIN
        SELECT * INTO a FROM accounts WHERE accounts.email_key = wanted FOR UPDATE;
        IF NOT FOUND THEN
            RETURN QUERY SELECT 'no-account'::text, NULL::text, NULL::text, 0::bigint;
            RETURN;
        END IF;
        IF a.blocked_until_ms > now_ms THEN
            RETURN QUERY SELECT 'blocked'::text, NULL::text, NULL::text, a.blocked_until_ms - now_ms;
            RETURN;
        END IF;
        -- Compared as digests, so the time a comparison takes says nothing about the stored hash.
        IF coalesce(candidate, '') = '' OR
           sha256(convert_to(candidate, 'UTF8')) <> sha256(convert_to(a.password_hash, 'UTF8')) THEN
            block := arbook_block_after(a.failed_sign_ins + 1);
            UPDATE accounts SET failed_sign_ins = a.failed_sign_ins + 1,
                blocked_until_ms = CASE WHEN block > 0 THEN now_ms + block ELSE a.blocked_until_ms END
                WHERE accounts.user_id = a.user_id;
            RETURN QUERY SELECT 'wrong-password'::text, NULL::text, NULL::text, block;
            RETURN;
        END IF;
        -- A good password forgives the failures it was read after, not those of attempts still in flight.
        UPDATE accounts SET failed_sign_ins = greatest(0, a.failed_sign_ins - greatest(failures_seen, 0)),
            password_hash = CASE WHEN rehash ~ '^[$]argon2id[$]v=19[$]m=[0-9]+,t=[0-9]+,p=1[$][A-Za-z0-9+/]+[$][A-Za-z0-9+/]+$'
                                 THEN rehash ELSE a.password_hash END
            WHERE accounts.user_id = a.user_id;
        -- A session is named by the digest of a random token, nothing shorter or guessable.
        IF digest IS NULL OR digest !~ '^[0-9a-f]{64}$' THEN
            RAISE EXCEPTION 'a session digest is 64 hexadecimal digits' USING ERRCODE = '22023';
        END IF;
        INSERT INTO sessions(token_digest, user_id, created_ms) VALUES(digest, a.user_id, now_ms);
        RETURN QUERY SELECT 'signed-in'::text, a.user_id, a.email, 0::bigint;
    END $body$;
    -- Run by arbook admin with the app's role from its settings.
    CREATE OR REPLACE FUNCTION arbook_grant_app(app text) RETURNS void LANGUAGE plpgsql AS $body$
    BEGIN
        IF to_regrole(app) IS NULL THEN
            RAISE EXCEPTION 'the app''s database role "%" does not exist', app USING ERRCODE = '42704';
        END IF;
        -- The owner itself (or a member of it) sees every row: such an app connection is refused anyway.
        IF pg_has_role(app, current_user, 'MEMBER') THEN RETURN; END IF;
        -- Only what is granted here: whatever else the role was given on these tables goes.
        EXECUTE format('REVOKE ALL ON meta, documents, accounts, sessions, applied_writes FROM %I', app);
        IF (SELECT pg_has_role(current_user, nspowner, 'MEMBER') FROM pg_namespace WHERE nspname = current_schema()) THEN
            EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I', current_schema(), app);
        END IF;
        EXECUTE format('GRANT SELECT ON meta TO %I', app);
        EXECUTE format('GRANT SELECT, INSERT, UPDATE ON documents TO %I', app);
        EXECUTE format('GRANT SELECT, INSERT ON applied_writes TO %I', app);
        EXECUTE format('GRANT EXECUTE ON FUNCTION arbook_is_portal(), arbook_session_user(text), arbook_sign_out(text), '
                       'arbook_sign_in_settings(text), arbook_sign_in(text, text, text, text, integer) TO %I', app);
    END $body$;
    DO $do$
    DECLARE f text;
    BEGIN
        FOREACH f IN ARRAY ARRAY['arbook_is_portal()', 'arbook_now_ms()', 'arbook_block_after(integer)',
                'arbook_session_user(text)', 'arbook_sign_out(text)', 'arbook_sign_in_settings(text)',
                'arbook_sign_in(text, text, text, text, integer)', 'arbook_grant_app(text)'] LOOP
            EXECUTE format('ALTER FUNCTION %s SET search_path = %I, pg_temp', f, current_schema());
            EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', f);
        END LOOP;
        -- Nobody else makes objects beside the tables (where the owner may say so).
        IF (SELECT pg_has_role(current_user, nspowner, 'MEMBER') FROM pg_namespace WHERE nspname = current_schema()) THEN
            EXECUTE format('REVOKE CREATE ON SCHEMA %I FROM PUBLIC', current_schema());
        END IF;
    END $do$;
    ALTER TABLE documents ENABLE ROW LEVEL SECURITY;
    ALTER TABLE documents FORCE ROW LEVEL SECURITY;
    ALTER TABLE applied_writes ENABLE ROW LEVEL SECURITY;
    ALTER TABLE applied_writes FORCE ROW LEVEL SECURITY;
    -- The conditions are scalar subqueries, so that each runs once per statement.
    DROP POLICY IF EXISTS parent_rows ON documents;
    CREATE POLICY parent_rows ON documents
        USING (owner = (SELECT arbook_session_user(current_setting('arbook.session', true))))
        WITH CHECK (owner = (SELECT arbook_session_user(current_setting('arbook.session', true))));
    DROP POLICY IF EXISTS portal_rows ON documents;
    CREATE POLICY portal_rows ON documents
        USING ((SELECT arbook_is_portal())) WITH CHECK ((SELECT arbook_is_portal()));
    DROP POLICY IF EXISTS parent_rows ON applied_writes;
    CREATE POLICY parent_rows ON applied_writes
        USING (owner = (SELECT arbook_session_user(current_setting('arbook.session', true))))
        WITH CHECK (owner = (SELECT arbook_session_user(current_setting('arbook.session', true))));
    DROP POLICY IF EXISTS portal_rows ON applied_writes;
    CREATE POLICY portal_rows ON applied_writes
        USING ((SELECT arbook_is_portal())) WITH CHECK ((SELECT arbook_is_portal()));
)sql";
}

ErrorCode CodeOf(const char* sqlstate) {
    std::string s = sqlstate ? sqlstate : "";
    if (s.empty() || s.rfind("08", 0) == 0 || s.rfind("57P", 0) == 0 || s == "53300" || s == "40001" ||
        s == "40P01" || s == "55P03" || s == "57014")
        return ErrorCode::Unavailable;  // connection lost, server shutting down, too many clients, lock waits
    if (s == "42501") return ErrorCode::PermissionDenied;  // row-level security or a missing grant
    if (s == "23505") return ErrorCode::AlreadyExists;
    if (s.rfind("22", 0) == 0) return ErrorCode::InvalidArgument;
    return ErrorCode::Internal;
}

[[noreturn]] void Fail(ErrorCode code, const std::string& what) {
    switch (code) {
        case ErrorCode::Unavailable: throw CloudError(code, "the cloud database cannot be reached (" + what + ")");
        case ErrorCode::PermissionDenied:
            throw CloudError(code, "Missing or insufficient permissions: the database refused (" + what + ")");
        default: throw CloudError(code, "the cloud database: " + what);
    }
}

std::string Trimmed(const char* message) {
    std::string m = message ? message : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return m;
}

// The top-level scalar fields (short text, numbers, booleans, null) as jsonb, for the GIN index: what
// queries match on. Long text, maps and lists stay out, so a row keeps clear of out-of-line storage.
// Containment on it is wider than the type-strict equality (jsonb holds 1 and 1.0 as equal, and a
// filter on a field kept out is not sent), so results are always checked again with MatchesAll.
constexpr std::size_t kLongestIndexedText = 200;

bool Indexed(const Value& v) {
    if (v.IsMap() || v.IsList()) return false;
    return !v.IsString() || v.AsString().size() <= kLongestIndexedText;
}

std::string SearchJson(const ValueMap& fields) {
    ValueMap indexed;
    for (const auto& [name, value] : fields)
        if (Indexed(value)) indexed.emplace(name, value);
    return ToJson(indexed);
}

std::string FilterJson(const std::vector<FieldFilter>& filters) {
    ValueMap wanted;
    for (const auto& f : filters)
        if (Indexed(f.value)) wanted.insert_or_assign(f.field, f.value);
    return ToJson(wanted);
}

}  // namespace

class PostgresStore::Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    ~Result() { PQclear(r_); }
    int Rows() const { return PQntuples(r_); }
    std::string Text(int row, int col) const {
        return std::string(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col)));
    }
    std::string_view Bytes(int row, int col) const {
        return {PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col))};
    }
    std::int64_t Int(int row, int col) const { return std::stoll(Text(row, col)); }
    PGresult* Raw() const { return r_; }

private:
    PGresult* r_;
};

std::string PostgresRoleOf(const std::string& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    PQfreemem(error);
    std::string role;
    for (auto* o = options; o && o->keyword; ++o)
        if (std::strcmp(o->keyword, "user") == 0 && o->val) role = o->val;
    PQconninfoFree(options);
    return role;
}

PostgresStore::PostgresStore(const PostgresConnection& connection, PostgresAccess access, const std::string& appRole)
    : connection_(connection), access_(access) {
    EnsureConnected();
    try {
        if (access_ == PostgresAccess::Portal) CreateSchema(appRole);
        CheckSchema();
    } catch (...) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PostgresStore::~PostgresStore() {
    if (inTransaction_) Rollback();
    PQfinish(conn_);
}

void PostgresStore::EnsureConnected() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
    if (inTransaction_) Fail(ErrorCode::Unavailable, "the connection was lost inside a transaction");
    PQfinish(conn_);
    conn_ = nullptr;
    prepared_.clear();
    queued_.clear();
    actingFor_.clear();
    // The password travels as its own keyword, never inside a string that could be logged.
    const char* keys[] = {"dbname", "password", "connect_timeout", "application_name", nullptr};
    const char* values[] = {connection_.conninfo.c_str(),
                            connection_.password.empty() ? nullptr : connection_.password.c_str(), "5", "arbook",
                            nullptr};
    conn_ = PQconnectdbParams(keys, values, /*expand_dbname=*/1);
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string why = Trimmed(PQerrorMessage(conn_));
        // A refused sign-in to the database will not pass later either: the settings are wrong.
        const bool refused = PQconnectionNeedsPassword(conn_) || why.find("authentication failed") != std::string::npos;
        PQfinish(conn_);
        conn_ = nullptr;
        if (refused) throw CloudError(ErrorCode::InvalidSettings, "the cloud database refused the sign-in (" + why + ")");
        Fail(ErrorCode::Unavailable, why);
    }
    // Notices (a table that exists already) are nobody's business on the console.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // Pipelined: statements whose answers are not needed at once go out with the next one that is,
    // so a merge write takes one round trip to the server, or two on the locked path, not seven.
    if (!PQenterPipelineMode(conn_)) Fail(ErrorCode::Unavailable, "the connection cannot pipeline statements");
    // A write waits for another's lock a bounded time, then fails as unavailable (and is queued). Sent
    // as a batch of its own: inside the first transaction it would be undone if that one failed.
    SendPlain("SET lock_timeout = '5s'");
    Sync();
}

ErrorCode PostgresStore::ErrorOf(pg_result* r) {
    if (PQstatus(conn_) != CONNECTION_OK) return ErrorCode::Unavailable;
    return CodeOf(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
}

void PostgresStore::SendPlain(const char* sql) {
    if (!PQsendQueryParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 1))
        Fail(ErrorCode::Unavailable, Trimmed(PQerrorMessage(conn_)));
    queued_.push_back({false, "", {}});
}

void PostgresStore::Send(const char* name, const char* sql, const std::vector<std::string>& params,
                         std::function<void(pg_result*)> onResult) {
    if (!prepared_.count(name)) {
        if (!PQsendPrepare(conn_, name, sql, 0, nullptr)) Fail(ErrorCode::Unavailable, Trimmed(PQerrorMessage(conn_)));
        queued_.push_back({true, name, {}});
        prepared_.insert(name);
    }
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const auto& p : params) {
        values.push_back(p.data());
        lengths.push_back(static_cast<int>(p.size()));
        formats.push_back(1);  // raw bytes: text needs no escaping, bytea goes as it is
    }
    if (!PQsendQueryPrepared(conn_, name, static_cast<int>(params.size()), values.data(), lengths.data(),
                             formats.data(), /*resultFormat=*/1))
        Fail(ErrorCode::Unavailable, Trimmed(PQerrorMessage(conn_)));
    queued_.push_back({false, name, std::move(onResult)});
}

PostgresStore::Result PostgresStore::Sync() {
    if (!PQpipelineSync(conn_)) {
        queued_.clear();
        Fail(ErrorCode::Unavailable, Trimmed(PQerrorMessage(conn_)));
    }
    std::optional<std::pair<ErrorCode, std::string>> error;
    PGresult* last = nullptr;
    for (const auto& q : queued_) {
        while (PGresult* r = PQgetResult(conn_)) {
            auto status = PQresultStatus(r);
            if (status == PGRES_FATAL_ERROR || status == PGRES_PIPELINE_ABORTED) {
                if (status == PGRES_FATAL_ERROR && !error) error.emplace(ErrorOf(r), Trimmed(PQresultErrorMessage(r)));
                if (q.prepare) prepared_.erase(q.name);  // not prepared: again next time
                PQclear(r);
            } else if (q.prepare) {
                PQclear(r);
            } else if (q.onResult) {
                if (!error) q.onResult(r);
                PQclear(r);
            } else {
                PQclear(last);
                last = r;
            }
        }
        if (PQstatus(conn_) != CONNECTION_OK) break;
    }
    queued_.clear();
    // The sync point itself. A batch without BEGIN commits here, after its statements have answered,
    // so anything but the sync's own answer (a commit refused, the server going down) means the
    // batch may not have been committed. The connection is dropped then: no answer of this batch is
    // left behind to be taken for another's.
    if (PQstatus(conn_) == CONNECTION_OK) {
        PGresult* sync = PQgetResult(conn_);
        if (PQresultStatus(sync) != PGRES_PIPELINE_SYNC) {
            if (!error)
                error.emplace(sync ? ErrorOf(sync) : ErrorCode::Unavailable,
                              sync ? Trimmed(PQresultErrorMessage(sync)) : "the batch was not answered");
            PQfinish(conn_);
            conn_ = nullptr;
        }
        PQclear(sync);
    }
    if (PQstatus(conn_) != CONNECTION_OK) {
        if (!error) error.emplace(ErrorCode::Unavailable, Trimmed(PQerrorMessage(conn_)));
        error->first = ErrorCode::Unavailable;
    }
    if (error) {
        PQclear(last);
        // A failed batch may have undone the acting session with its transaction: set it again.
        actingFor_.clear();
        lookup_ = {};
        Fail(error->first, error->second);
    }
    return Result(last);
}

PostgresStore::Result PostgresStore::Run(const char* name, const char* sql, std::vector<std::string> params) {
    Send(name, sql, params);
    return Sync();
}

void PostgresStore::Script(const char* sql) {
    // Several statements in one text need the simple protocol, outside the pipeline.
    Sync();
    PQexitPipelineMode(conn_);
    Result r(PQexec(conn_, sql));
    const bool ok = PQresultStatus(r.Raw()) == PGRES_COMMAND_OK || PQresultStatus(r.Raw()) == PGRES_TUPLES_OK;
    std::string why = Trimmed(PQerrorMessage(conn_));
    PQenterPipelineMode(conn_);
    if (!ok) Fail(ErrorOf(r.Raw()), why);
}

void PostgresStore::CreateSchema(const std::string& appRole) {
    BeginWrite();
    try {
        Run("schema_lock", kSchemaLock, {});
        Result exists = Run("schema_exists", "SELECT to_regclass('documents') IS NOT NULL", {});
        if (exists.Bytes(0, 0) == std::string_view("\x00", 1)) {
            Script(kTables);
            Script(SecurityScript().c_str());
            Run("meta_put_schema", "INSERT INTO meta(key, value) VALUES('schema', $1::text)", {kSchemaVersion});
        } else if (GetMeta("schema") == std::optional<std::string>("1")) {
            // The first version granted every table to PUBLIC: taken back, and the functions made.
            Script(SecurityScript().c_str());
            PutMeta("schema", kSchemaVersion);
        }
        if (!appRole.empty()) {
            try {
                Run("grant_app", "SELECT arbook_grant_app($1::text)", {appRole});
            } catch (const CloudError& e) {
                throw CloudError(ErrorCode::InvalidSettings, std::string(e.what()) +
                                                                 " (the role of the app's Connection is granted the "
                                                                 "app's rights)");
            }
        }
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
}

void PostgresStore::CheckSchema() {
    EnsureConnected();
    Result exists = Run("schema_exists", "SELECT to_regclass('documents') IS NOT NULL", {});
    if (exists.Bytes(0, 0) == std::string_view("\x00", 1))
        throw CloudError(ErrorCode::Unavailable,
                         "the cloud database has no arbook tables yet: run `arbook admin` once with the owner's "
                         "connection to set it up");
    std::optional<std::string> version;
    try {
        version = GetMeta("schema");
    } catch (const CloudError& e) {
        if (e.code() != ErrorCode::PermissionDenied) throw;
        throw CloudError(ErrorCode::InvalidSettings,
                         "the app's database role has no rights on the arbook tables: name it in the settings' "
                         "Connection (user=...) and run `arbook admin` once, which grants them (" +
                             std::string(e.what()) + ")");
    }
    if (version == std::optional<std::string>("1"))
        throw CloudError(ErrorCode::Unavailable,
                         "the cloud database has the older schema version 1: run `arbook admin` once with the "
                         "owner's connection to upgrade it");
    if (version && *version != kSchemaVersion)
        throw CloudError(ErrorCode::DataLoss, "the cloud database has schema version " + *version +
                                                  "; this build reads version " + kSchemaVersion);
    // Row-level security does not hold for the owner, a superuser or a role that bypasses it.
    Result portal = Run("sees_all",
                        "SELECT arbook_is_portal() OR (SELECT rolsuper OR rolbypassrls FROM pg_roles "
                        "WHERE rolname = current_user)",
                        {});
    const bool seesAll = portal.Bytes(0, 0) != std::string_view("\x00", 1);
    if (access_ == PostgresAccess::App && seesAll)
        throw CloudError(ErrorCode::InvalidSettings,
                         "the app's database role owns the arbook tables or bypasses row-level security, so the "
                         "database would not keep parents apart; give the app a role of its own");
    if (access_ == PostgresAccess::Portal && !seesAll)
        throw CloudError(ErrorCode::InvalidSettings,
                         "arbook admin needs the role that owns the arbook tables (the database refuses others "
                         "the rows of every parent)");
}

void PostgresStore::BeginWrite() {
    EnsureConnected();
    SendPlain("BEGIN");  // goes out with the transaction's first statement
    inTransaction_ = true;
}

void PostgresStore::Commit() {
    SendPlain("COMMIT");
    Sync();
    inTransaction_ = false;
}

void PostgresStore::Rollback() noexcept {
    if (!inTransaction_) return;
    inTransaction_ = false;
    // Settings made inside the transaction are undone with it.
    actingFor_.clear();
    lookup_ = {};
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return;
    try {
        SendPlain("ROLLBACK");
        Sync();
    } catch (const CloudError&) {
    }
}

void PostgresStore::SetActingSession(const std::string& tokenDigest) {
    if (tokenDigest == actingFor_) return;
    Send("act_for", "SELECT set_config('arbook.session', $1::text, false)", {tokenDigest});
    actingFor_ = tokenDigest;
}

void PostgresStore::ActFor(const std::string& tokenDigest) {
    if (!inTransaction_) EnsureConnected();
    SetActingSession(tokenDigest);
    // The session is looked up at once, in the same batch as what follows; FindSession takes the answer.
    lookup_ = SessionLookup{tokenDigest, false, std::nullopt};
    Send("session_find", kFindSession, {tokenDigest}, [this](pg_result* r) {
        lookup_.answered = true;
        if (PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            lookup_.userId = std::string(PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0));
    });
}

std::optional<std::string> PostgresStore::GetMeta(const std::string& key) {
    if (!inTransaction_) EnsureConnected();
    Result r = Run("meta_get", "SELECT value FROM meta WHERE key = $1::text", {key});
    if (r.Rows() == 0) return std::nullopt;
    return r.Text(0, 0);
}

void PostgresStore::PutMeta(const std::string& key, const std::string& value) {
    Run("meta_put",
        "INSERT INTO meta(key, value) VALUES($1::text, $2::text) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        {key, value});
}

std::optional<ValueMap> PostgresStore::GetDocument(const std::string& collection, const std::string& id) {
    if (!inTransaction_) {
        EnsureConnected();
        Result r = Run("doc_get", "SELECT body FROM documents WHERE collection = $1::text AND id = $2::text",
                       {collection, id});
        if (r.Rows() == 0) return std::nullopt;
        return DecodeFields(r.Bytes(0, 0));
    }
    // Inside a write: the document is locked until the commit, also while it does not exist yet (the
    // advisory lock), so a concurrent merge of the same document waits and reads this one's result.
    Send("doc_lock", "SELECT pg_advisory_xact_lock(hashtextextended($1::text || '/' || $2::text, 0))",
         {collection, id});
    Result r = Run("doc_get_for_update",
                   "SELECT body FROM documents WHERE collection = $1::text AND id = $2::text FOR UPDATE",
                   {collection, id});
    if (r.Rows() == 0) return std::nullopt;
    return DecodeFields(r.Bytes(0, 0));
}

void PostgresStore::PutDocument(const std::string& collection, const std::string& id, const std::string& owner,
                                const ValueMap& fields) {
    std::string body = EncodeFields(fields);
    Run("doc_put",
        "INSERT INTO documents(collection, id, owner, body, search) "
        "VALUES($1::text, $2::text, $3::text, $4::bytea, $5::text::jsonb) "
        "ON CONFLICT(collection, id) DO UPDATE SET owner = excluded.owner, body = excluded.body, "
        "search = excluded.search",
        {collection, id, owner, body, SearchJson(fields)});
}

std::vector<StoredDocument> PostgresStore::Query(const std::string& collection,
                                                 const std::optional<std::string>& owner,
                                                 const std::vector<FieldFilter>& filters) {
    if (!inTransaction_) EnsureConnected();
    std::string filter = FilterJson(filters);
    Result r = owner ? Run("doc_query_owner",
                           "SELECT id, body FROM documents WHERE collection = $1::text AND owner = $2::text "
                           "AND search @> $3::text::jsonb ORDER BY id",
                           {collection, *owner, filter})
                     : Run("doc_query",
                           "SELECT id, body FROM documents WHERE collection = $1::text "
                           "AND search @> $2::text::jsonb ORDER BY id",
                           {collection, filter});
    std::vector<StoredDocument> out;
    for (int i = 0; i < r.Rows(); ++i) {
        ValueMap fields = DecodeFields(r.Bytes(i, 1));
        if (MatchesAll(fields, filters)) out.push_back({r.Text(i, 0), std::move(fields)});
    }
    return out;
}

namespace {
#define ARBOOK_ACCOUNT_SELECT                                                                                   \
    "SELECT user_id, email, email_key, password_hash, failed_sign_ins::text, blocked_until_ms::text, " \
    "created_ms::text FROM accounts "

template <class R>
Account ReadAccount(const R& r, int row) {
    Account a;
    a.userId = r.Text(row, 0);
    a.email = r.Text(row, 1);
    a.emailKey = r.Text(row, 2);
    a.passwordHash = r.Text(row, 3);
    a.failedSignIns = static_cast<int>(r.Int(row, 4));
    a.blockedUntilMs = r.Int(row, 5);
    a.createdMs = r.Int(row, 6);
    return a;
}
}  // namespace

std::optional<Account> PostgresStore::FindAccountByEmail(const std::string& emailKey) {
    if (!inTransaction_) EnsureConnected();
    Result r = Run("account_by_email", ARBOOK_ACCOUNT_SELECT "WHERE email_key = $1::text", {emailKey});
    if (r.Rows() == 0) return std::nullopt;
    return ReadAccount(r, 0);
}

std::optional<Account> PostgresStore::FindAccountById(const std::string& userId) {
    if (!inTransaction_) EnsureConnected();
    Result r = Run("account_by_id", ARBOOK_ACCOUNT_SELECT "WHERE user_id = $1::text", {userId});
    if (r.Rows() == 0) return std::nullopt;
    return ReadAccount(r, 0);
}

std::vector<Account> PostgresStore::ListAccounts() {
    if (!inTransaction_) EnsureConnected();
    Result r = Run("account_list", ARBOOK_ACCOUNT_SELECT "ORDER BY email_key", {});
    std::vector<Account> out;
    for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadAccount(r, i));
    return out;
}
#undef ARBOOK_ACCOUNT_SELECT

void PostgresStore::PutAccount(const Account& a) {
    try {
        Run("account_put",
            "INSERT INTO accounts(user_id, email, email_key, password_hash, failed_sign_ins, blocked_until_ms, "
            "created_ms) VALUES($1::text, $2::text, $3::text, $4::text, $5::text::integer, $6::text::bigint, "
            "$7::text::bigint) ON CONFLICT(user_id) DO UPDATE SET email = excluded.email, "
            "email_key = excluded.email_key, password_hash = excluded.password_hash, "
            "failed_sign_ins = excluded.failed_sign_ins, blocked_until_ms = excluded.blocked_until_ms",
            {a.userId, a.email, a.emailKey, a.passwordHash, std::to_string(a.failedSignIns),
             std::to_string(a.blockedUntilMs), std::to_string(a.createdMs)});
    } catch (const CloudError& e) {
        if (e.code() == ErrorCode::AlreadyExists)
            throw CloudError(ErrorCode::AlreadyExists, "an account with this e-mail address exists already");
        throw;
    }
}

void PostgresStore::PutSession(const std::string& tokenDigest, const std::string& userId, std::int64_t createdMs) {
    Run("session_put",
        "INSERT INTO sessions(token_digest, user_id, created_ms) VALUES($1::text, $2::text, $3::text::bigint) "
        "ON CONFLICT(token_digest) DO UPDATE SET user_id = excluded.user_id, created_ms = excluded.created_ms",
        {tokenDigest, userId, std::to_string(createdMs)});
}

std::optional<std::string> PostgresStore::FindSession(const std::string& tokenDigest) {
    if (!lookup_.digest.empty() && lookup_.digest == tokenDigest) {
        if (!lookup_.answered) Sync();
        auto user = lookup_.userId;
        lookup_ = {};
        return user;
    }
    if (!inTransaction_) EnsureConnected();
    Result r = Run("session_find", kFindSession, {tokenDigest});
    if (r.Rows() == 0 || PQgetisnull(r.Raw(), 0, 0)) return std::nullopt;
    return r.Text(0, 0);
}

void PostgresStore::DeleteSession(const std::string& tokenDigest) {
    Run("session_delete", "SELECT arbook_sign_out($1::text)", {tokenDigest});
}

std::optional<SignInChallenge> PostgresStore::BeginSignIn(const std::string& emailKey, std::int64_t nowMs) {
    if (access_ == PostgresAccess::Portal) return DocumentStore::BeginSignIn(emailKey, nowMs);
    if (!inTransaction_) EnsureConnected();
    Result r = Run("sign_in_settings",
                   "SELECT hash_settings, failed::text, blocked_for_ms::text FROM arbook_sign_in_settings($1::text)",
                   {emailKey});
    if (r.Rows() == 0) return std::nullopt;
    return SignInChallenge{r.Text(0, 0), static_cast<int>(r.Int(0, 1)), r.Int(0, 2)};
}

SignInCheck PostgresStore::FinishSignIn(const std::string& emailKey, const std::string& candidateHash,
                                        const std::string& rehash, const std::string& tokenDigest, int failuresSeen,
                                        std::int64_t nowMs) {
    if (access_ == PostgresAccess::Portal)
        return DocumentStore::FinishSignIn(emailKey, candidateHash, rehash, tokenDigest, failuresSeen, nowMs);
    // One statement, its own transaction: the function locks the account row, so concurrent attempts
    // take turns at the count and the block.
    if (inTransaction_) throw std::logic_error("FinishSignIn is a write of its own, not part of another");
    EnsureConnected();
    Result r = Run("sign_in",
                   "SELECT outcome, signed_in_user, signed_in_email, wait_ms::text "
                   "FROM arbook_sign_in($1::text, $2::text, $3::text, $4::text, $5::text::integer)",
                   {emailKey, candidateHash, rehash, tokenDigest, std::to_string(failuresSeen)});
    SignInCheck check;
    const std::string outcome = r.Text(0, 0);
    if (outcome == "signed-in") check.outcome = SignInOutcome::SignedIn;
    else if (outcome == "wrong-password") check.outcome = SignInOutcome::WrongPassword;
    else if (outcome == "blocked") check.outcome = SignInOutcome::Blocked;
    if (check.outcome == SignInOutcome::SignedIn) {
        check.userId = r.Text(0, 1);
        check.email = r.Text(0, 2);
    }
    check.blockedForMs = r.Int(0, 3);
    return check;
}

void PostgresStore::DeleteSessionsOf(const std::string& userId) {
    Run("session_delete_of", "DELETE FROM sessions WHERE user_id = $1::text", {userId});
}

void PostgresStore::PutDocumentOnce(const std::string& writeId, const std::string& collection, const std::string& id,
                                    const std::string& owner, const ValueMap& fields) {
    std::string body = EncodeFields(fields);
    // One statement, sent with the commit: the document is written only if the id is new.
    Send("doc_put_once",
         "WITH mark AS (INSERT INTO applied_writes(write_id, owner) VALUES($6::text, $3::text) "
         "ON CONFLICT(write_id) DO NOTHING RETURNING 1) "
         "INSERT INTO documents(collection, id, owner, body, search) "
         "SELECT $1::text, $2::text, $3::text, $4::bytea, $5::text::jsonb WHERE EXISTS (SELECT 1 FROM mark) "
         "ON CONFLICT(collection, id) DO UPDATE SET owner = excluded.owner, body = excluded.body, "
         "search = excluded.search",
         {collection, id, owner, body, SearchJson(fields), writeId});
}

// The stored document is replaced only if it holds the expected bytes, for a live session of the new
// owner. On an app connection the row policy checks the session: the row is seen only if the acting
// session is live and its user's, and the new owner must be that user too. (Looking the session up in
// the statement as well made it 6 to 13% slower.) The portal's role sees every row, so there the
// statement looks the session up itself.
#define ARBOOK_UPDATE_IF_UNCHANGED                                                                \
    "UPDATE documents SET owner = $3::text, body = $4::bytea, search = $5::text::jsonb "          \
    "WHERE collection = $1::text AND id = $2::text AND body = $6::bytea"
#define ARBOOK_AS_SESSION " AND $3::text = (SELECT user_id FROM sessions WHERE token_digest = $7::text)"
#define ARBOOK_RECORD_WRITE(update, id)                                                           \
    "WITH changed AS (" update " RETURNING owner) INSERT INTO applied_writes(write_id, owner) SELECT " id \
    "::text, owner FROM changed"

bool PostgresStore::PutDocumentIfUnchanged(const std::string& tokenDigest, const std::string& writeId,
                                           const std::string& collection, const std::string& id,
                                           const std::string& owner, const ValueMap& expected,
                                           const ValueMap& fields) {
    if (inTransaction_) throw std::logic_error("PutDocumentIfUnchanged is a write of its own, not part of another");
    EnsureConnected();
    SetActingSession(tokenDigest);
    // One statement in the implicit transaction of one batch: it commits at the sync, and writes
    // nothing unless every condition holds. A concurrent writer's change of the row is waited for and
    // then seen by the condition (the stored bytes no longer match); a session ended before it is
    // seen too, so nothing is written and the caller's locked path gives the answer.
    std::vector<std::string> params{collection, id, owner, EncodeFields(fields), SearchJson(fields),
                                    EncodeFields(expected)};
    const bool app = access_ == PostgresAccess::App;
    if (!app) params.push_back(tokenDigest);
    int written = 0;
    auto count = [&written](pg_result* r) { written = std::atoi(PQcmdTuples(r)); };
    try {
        // The write id is recorded with the write. One that is there already fails on the key, which
        // undoes the update too; the caller's locked path then finds it applied.
        if (!writeId.empty()) params.push_back(writeId);
        if (app && writeId.empty())
            Send("doc_put_if_unchanged", ARBOOK_UPDATE_IF_UNCHANGED, params, count);
        else if (app)
            Send("doc_put_once_if_unchanged", ARBOOK_RECORD_WRITE(ARBOOK_UPDATE_IF_UNCHANGED, "$7"), params, count);
        else if (writeId.empty())
            Send("doc_put_if_unchanged_as", ARBOOK_UPDATE_IF_UNCHANGED ARBOOK_AS_SESSION, params, count);
        else
            Send("doc_put_once_if_unchanged_as", ARBOOK_RECORD_WRITE(ARBOOK_UPDATE_IF_UNCHANGED ARBOOK_AS_SESSION, "$8"),
                 params, count);
        Sync();
    } catch (const CloudError& e) {
        // A twin write id, or a new owner the row policy refuses: the locked path says what holds.
        if (e.code() == ErrorCode::AlreadyExists || e.code() == ErrorCode::PermissionDenied) return false;
        throw;
    }
    return written == 1;
}

#undef ARBOOK_RECORD_WRITE
#undef ARBOOK_AS_SESSION
#undef ARBOOK_UPDATE_IF_UNCHANGED

}  // namespace arbook::cloud
