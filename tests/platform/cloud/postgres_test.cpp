// The server store through the app's own calls, and the access rule held by the database itself.
#include <gtest/gtest.h>

#include "platform/cloud/cloud_service.h"
#include "platform/cloud/error.h"
#include "platform/cloud/ids.h"
#include "error_code.h"
#include "postgres_fixture.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

TEST_F(PostgresCloudTest, SignInMergeQueryAndRefusalsThroughTheApp) {
    std::string uid;
    auto app = PgSignedIn("Secondary", "mum@example.com", &uid);
    auto doc = app->GetDatabase().Collection("AppExpProgress").Document();
    ASSERT_TRUE(Await(doc.SetAsync({{"ParentId", uid}, {"ChildId", "c1"}, {"m", ValueMap{{"x", 1}, {"y", 2}}}},
                                   SetOptions::MergeAll))
                    .IsCompleted());
    auto merged = Await(doc.SetAsync({{"ParentId", uid}, {"m", ValueMap{{"y", 20}}}, {"n", 1.0}}, SetOptions::MergeAll));
    ASSERT_TRUE(merged.IsCompleted()) << merged.Exception();

    auto q = [&](Value child, Value n) {
        return Await(app->GetDatabase()
                         .Collection("AppExpProgress")
                         .WhereEqualTo("ParentId", uid)
                         .WhereEqualTo("ChildId", std::move(child))
                         .WhereEqualTo("n", std::move(n))
                         .GetSnapshotAsync());
    };
    auto found = q("c1", 1.0);
    ASSERT_TRUE(found.IsCompleted()) << found.Exception();
    ASSERT_EQ(found.Result().Count(), 1u);
    EXPECT_EQ(found.Result().Documents()[0].Id(), doc.Id());
    EXPECT_EQ(found.Result().Documents()[0].ToDictionary(),
              (ValueMap{{"ParentId", uid}, {"ChildId", "c1"}, {"m", ValueMap{{"x", 1}, {"y", 20}}}, {"n", 1.0}}));
    EXPECT_EQ(q("c1", 1).Result().Count(), 0u) << "jsonb holds 1 and 1.0 as equal; the store must not";

    // The service's own rule still answers first, with its own text.
    auto other = Await(app->GetDatabase().Collection("AppExpProgress").WhereEqualTo("ParentId", "someone").GetSnapshotAsync());
    EXPECT_EQ(other.Error(), ErrorCode::PermissionDenied);
    auto wrong = Await(App::Create(Options(), "Other", PgBackend())->GetAuth().SignInWithEmailAndPasswordAsync("mum@example.com", "nope nope"));
    EXPECT_EQ(wrong.Error(), ErrorCode::WrongPassword);

    // The instance the settings make (the app's role, its password from the environment) is the same
    // store, and arbook admin's side, chosen by the same settings, sees the parent's documents.
    auto fromSettings = App::DefaultInstance();
    auto signedIn = Await(fromSettings->GetAuth().SignInWithEmailAndPasswordAsync("mum@example.com", kPassword));
    ASSERT_TRUE(signedIn.IsCompleted()) << signedIn.Exception();
    auto seen = Await(fromSettings->GetDatabase().Collection("AppExpProgress").WhereEqualTo("ParentId", uid).GetSnapshotAsync());
    ASSERT_TRUE(seen.IsCompleted()) << seen.Exception();
    EXPECT_EQ(seen.Result().Count(), 1u);
    auto portal = Portal::Open(CloudSettings::Load(), "Secondary");
    EXPECT_EQ(portal->Documents("AppExpProgress", "mum@example.com").size(), 1u);

    // A query goes out together with its session's lookup; under a session ended meanwhile it is still
    // refused, and nothing it found is handed back.
    portal->ResetPassword("mum@example.com", Secret("a brand new password"));
    EXPECT_EQ(q("c1", 1.0).Error(), ErrorCode::Unauthenticated);
}

// A fault in the query code (no owner, no filters, another parent's id) still cannot cross parents:
// the database itself refuses, keyed by the session the connection acts for.
TEST_F(PostgresCloudTest, DatabaseRefusesAnotherParentsRowsWithoutTheAppsFilter) {
    std::string a, b;
    auto appA = PgSignedIn("A", "a@example.com", &a);
    auto appB = PgSignedIn("B", "b@example.com", &b);
    ASSERT_TRUE(Await(appA->GetDatabase().Collection("ChildInfo").Document("kidA").SetAsync(
                          {{"ParentId", a}, {"ChildNick", "Ann"}}, SetOptions::MergeAll))
                    .IsCompleted());
    ASSERT_TRUE(Await(appB->GetDatabase().Collection("ChildInfo").Document("kidB").SetAsync(
                          {{"ParentId", b}, {"ChildNick", "Bob"}}, SetOptions::MergeAll))
                    .IsCompleted());

    // Parent B's session, straight on the store, as the app's role.
    auto token = Await(App::Create(Options(), "B2", PgBackend())->GetAuth().SignInWithEmailAndPasswordAsync("b@example.com", kPassword));
    ASSERT_TRUE(token.IsCompleted());
    auto store = PgStore();
    // A session the store knows for B.
    auto sessions = server_->Column("SELECT token_digest FROM " + schema_ + ".sessions WHERE user_id = '" + b + "'");
    ASSERT_FALSE(sessions.empty());
    store->ActFor(sessions[0]);
    auto all = store->Query("ChildInfo", std::nullopt, {});
    ASSERT_EQ(all.size(), 1u) << "no owner and no filter, and still only B's own row";
    EXPECT_EQ(all[0].id, "kidB");
    EXPECT_TRUE(store->Query("ChildInfo", a, {}).empty());
    EXPECT_FALSE(store->GetDocument("ChildInfo", "kidA"));
    EXPECT_EQ(CodeOf([&] {
                  InWriteTransaction(*store, [&] { store->PutDocument("ChildInfo", "kidA", b, {{"ParentId", b}}); });
              }),
              ErrorCode::PermissionDenied)
        << "taking A's document over";
    EXPECT_EQ(CodeOf([&] {
                  InWriteTransaction(*store, [&] { store->PutDocument("ChildInfo", "new", a, {{"ParentId", a}}); });
              }),
              ErrorCode::PermissionDenied)
        << "writing a document in A's name";
    EXPECT_EQ(server_->Column("SELECT count(*) FROM " + schema_ + ".documents")[0], "2");

    // The one-statement write onto a known document holds the rule too, though it looks no session up
    // itself: A's exact bytes do not let B in, nor does B's own document under A's name.
    const ValueMap annA{{"ParentId", a}, {"ChildNick", "Ann"}};
    const ValueMap bobB{{"ParentId", b}, {"ChildNick", "Bob"}};
    struct Case {
        const char* what;
        const char* id;
        std::string owner;
        ValueMap expected;
    };
    const Case refused[] = {
        {"onto A's document", "kidA", b, annA},
        {"onto A's document in A's name", "kidA", a, annA},
        {"B's document handed to A", "kidB", a, bobB},
    };
    auto applied = [&] { return server_->Column("SELECT count(*) FROM " + schema_ + ".applied_writes")[0]; };
    const std::string appliedBefore = applied();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(store->PutDocumentIfUnchanged(sessions[0], GenerateId(), "ChildInfo", c.id, c.owner, c.expected,
                                                   {{"ParentId", c.owner}, {"ChildNick", "Eve"}}));
    }
    EXPECT_FALSE(store->PutDocumentIfUnchanged("not-a-session", "", "ChildInfo", "kidB", b, bobB,
                                               {{"ParentId", b}, {"ChildNick", "Eve"}}))
        << "without a live session";
    EXPECT_TRUE(store->PutDocumentIfUnchanged(sessions[0], GenerateId(), "ChildInfo", "kidB", b, bobB,
                                              {{"ParentId", b}, {"ChildNick", "Bobby"}}))
        << "B's own document, as B";
    EXPECT_EQ(std::stoi(applied()), std::stoi(appliedBefore) + 1) << "only the write that was made is recorded";
    auto portalView = PgStore(PostgresAccess::Portal);
    EXPECT_EQ(portalView->GetDocument("ChildInfo", "kidA"), annA);

    // Without a session, or with one that has ended, nothing at all.
    store->ActFor("not-a-session");
    EXPECT_TRUE(store->Query("ChildInfo", std::nullopt, {}).empty());

    // The owner's role (the portal) sees both.
    EXPECT_EQ(PgStore(PostgresAccess::Portal)->Query("ChildInfo", std::nullopt, {}).size(), 2u);
}

TEST_F(PostgresCloudTest, AppRoleThatCouldSeeEveryRowIsRefused) {
    EXPECT_EQ(CodeOf([&] { PostgresStore s(server_->Owner(schema_), PostgresAccess::App); }), ErrorCode::InvalidSettings);
    EXPECT_EQ(CodeOf([&] { PostgresStore s(server_->App(schema_), PostgresAccess::Portal); }), ErrorCode::InvalidSettings);
    // A role that bypasses row-level security is no app role either.
    const std::string bypass = "bypass_" + schema_;
    server_->AsSuperuser("CREATE ROLE " + bypass + " LOGIN BYPASSRLS; GRANT USAGE ON SCHEMA " + schema_ + " TO " + bypass);
    PostgresConnection asBypass = server_->Owner(schema_);
    asBypass.conninfo.replace(asBypass.conninfo.find("user=arbook_owner"), 17, "user=" + bypass);
    EXPECT_EQ(CodeOf([&] { PostgresStore s(asBypass, PostgresAccess::App); }), ErrorCode::InvalidSettings);
    // A database without the tables: the app does not create them as its own.
    std::string empty = server_->NewSchema();
    EXPECT_EQ(CodeOf([&] { PostgresStore s(server_->App(empty), PostgresAccess::App); }), ErrorCode::Unavailable);
    PostgresConnection wrong = server_->App(schema_);
    wrong.password = "not the password";
    EXPECT_EQ(CodeOf([&] { PostgresStore s(wrong, PostgresAccess::App); }), ErrorCode::InvalidSettings);
}

// A write is done only once its commit is. Here a deferred check refuses the commit after the write's
// statement has answered (in life: the server going down between the two); the write fails, nothing of
// it stays, and the connection goes on working.
TEST_F(PostgresCloudTest, AWriteWhoseCommitIsRefusedIsNotDone) {
    const std::string uid = PgParent("commit@example.com");
    server_->AsSuperuser("CREATE FUNCTION " + schema_ +
                         ".refuse_step_13() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.search->>'Step' = "
                         "'13' THEN RAISE EXCEPTION 'step 13 is refused at the commit'; END IF; RETURN NULL; END $$; "
                         "CREATE CONSTRAINT TRIGGER refuse_step_13 AFTER INSERT OR UPDATE ON " +
                         schema_ + ".documents DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION " + schema_ +
                         ".refuse_step_13()");
    auto service = PgBackend()->Connect(Options());
    const std::string token = service->SignIn("commit@example.com", Secret(kPassword)).token;
    auto step = [&](int s) {
        service->Set(token, "AppExpProgress", "p", {{"ParentId", uid}, {"Step", s}}, true, GenerateId());
    };
    step(12);
    EXPECT_NE(CodeOf([&] { step(13); }), ErrorCode::None) << "a write whose commit was refused";
    EXPECT_NE(CodeOf([&] { step(13); }), ErrorCode::None) << "the same, written under the document's lock";
    step(14);
    auto docs = service->Query(token, "AppExpProgress", {{"ParentId", uid}});
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].fields.at("Step"), Value(14));
    EXPECT_EQ(server_->Column("SELECT count(*) FROM " + schema_ + ".applied_writes")[0], "2");
}

namespace {

// Plain SQL as whoever holds the app's role and its password (every device that uses the server store
// does), with none of the app's code in between.
class RawConnection {
public:
    explicit RawConnection(const PostgresConnection& as) {
        const char* keys[] = {"dbname", "password", nullptr};
        const char* values[] = {as.conninfo.c_str(), as.password.c_str(), nullptr};
        conn_ = PQconnectdbParams(keys, values, 1);
    }
    ~RawConnection() { PQfinish(conn_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    bool Ok() const { return PQstatus(conn_) == CONNECTION_OK; }

    struct Answer {
        std::string sqlstate;  // empty: done
        int rows = 0;          // rows returned, or changed
        std::string first;     // the first column of the first row ("<null>" for null)
    };
    Answer Exec(const std::string& sql) {
        PGresult* r = PQexec(conn_, sql.c_str());
        Answer a;
        const auto status = PQresultStatus(r);
        if (status == PGRES_TUPLES_OK) {
            a.rows = PQntuples(r);
            if (a.rows > 0) a.first = PQgetisnull(r, 0, 0) ? "<null>" : PQgetvalue(r, 0, 0);
        } else if (status == PGRES_COMMAND_OK) {
            a.rows = std::atoi(PQcmdTuples(r));
        } else {
            const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            a.sqlstate = state ? state : "?";
        }
        PQclear(r);
        return a;
    }

private:
    PGconn* conn_ = nullptr;
};

}  // namespace

// Whoever has the app's role gets no further with plain SQL than the app's calls go: no account, no
// session, no other parent's rows, no way round the sign-in's block; and the app still works.
TEST_F(PostgresCloudTest, AppRoleWithPlainSqlReachesNoAccountSessionOrOtherParentsRows) {
    std::string a, b;
    auto appA = PgSignedIn("A", "a@example.com", &a);
    auto appB = PgSignedIn("B", "b@example.com", &b);
    ASSERT_TRUE(Await(appB->GetDatabase().Collection("ChildInfo").Document("kidB").SetAsync(
                          {{"ParentId", b}, {"ChildNick", "Bob"}}, SetOptions::MergeAll))
                    .IsCompleted());
    const std::string bDigest =
        server_->Column("SELECT token_digest FROM " + schema_ + ".sessions WHERE user_id = '" + b + "'").at(0);

    RawConnection raw(server_->App(schema_));
    ASSERT_TRUE(raw.Ok());
    const std::string denied = "42501";
    struct Case {
        const char* what;
        std::string sql;
        const char* sqlstate;  // the refusal, or "" for done with nothing reached
    };
    const Case cases[] = {
        {"reading the session digests", "SELECT token_digest FROM sessions", "42501"},
        {"reading e-mails and password hashes", "SELECT email, password_hash FROM accounts", "42501"},
        {"opening a session", "INSERT INTO sessions VALUES ('forged', '" + b + "', 0)", "42501"},
        {"ending another's sessions", "DELETE FROM sessions", "42501"},
        {"clearing sign-in blocks", "UPDATE accounts SET failed_sign_ins = 0, blocked_until_ms = 0", "42501"},
        {"changing a password", "UPDATE accounts SET password_hash = 'x'", "42501"},
        {"forgetting applied write ids", "DELETE FROM applied_writes", "42501"},
        {"deleting documents", "DELETE FROM documents", "42501"},
        {"changing the project's key", "UPDATE meta SET value = 'x'", "42501"},
        {"granting itself more", "SELECT arbook_grant_app(current_user)", "42501"},
        {"a function of its own beside the tables", "CREATE FUNCTION " + schema_ + ".mine() RETURNS int LANGUAGE sql AS 'SELECT 1'", "42501"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(raw.Exec(c.sql).sqlstate, c.sqlstate);
    }

    // A session setting that is not a live session's digest admits nothing: not a user id, not a
    // made-up digest, not nothing at all.
    for (const std::string& forged : {b, std::string(64, '0'), std::string()}) {
        SCOPED_TRACE("arbook.session = \"" + forged + "\"");
        ASSERT_EQ(raw.Exec("SELECT set_config('arbook.session', '" + forged + "', false)").sqlstate, "");
        EXPECT_EQ(raw.Exec("SELECT id FROM documents").rows, 0);
        EXPECT_EQ(raw.Exec("SELECT write_id FROM applied_writes").rows, 0);
        EXPECT_EQ(raw.Exec("UPDATE documents SET owner = '" + a + "'").rows, 0);
        EXPECT_EQ(raw.Exec("INSERT INTO documents VALUES ('ChildInfo', 'planted', '" + b + "', '', '{}')").sqlstate,
                  denied);
        EXPECT_EQ(raw.Exec("SELECT arbook_session_user(current_setting('arbook.session'))").first, "<null>");
    }
    EXPECT_EQ(raw.Exec("SELECT arbook_sign_out('" + std::string(64, '0') + "')").sqlstate, "");

    // The sign-in's functions hand out no hash, and their block holds: wrong hashes count, and while
    // the account is blocked even the right one is refused.
    auto settings = raw.Exec("SELECT hash_settings FROM arbook_sign_in_settings('b@example.com')").first;
    const std::string stored =
        server_->Column("SELECT password_hash FROM " + schema_ + ".accounts WHERE user_id = '" + b + "'").at(0);
    EXPECT_EQ(settings, HashSettings(stored));
    EXPECT_LT(settings.size(), stored.size());
    auto attempt = [&](const std::string& candidate, const std::string& digest) {
        return raw.Exec("SELECT outcome FROM arbook_sign_in('b@example.com', '" + candidate + "', '', '" + digest +
                        "', 1000)")
            .first;
    };
    EXPECT_EQ(raw.Exec("SELECT outcome FROM arbook_sign_in('b@example.com', '" + stored + "', '', 'guessable', 0)").sqlstate,
              "22023")
        << "the right hash, but a session anyone could name";
    for (int i = 0; i <= kFreeFailedSignIns; ++i) EXPECT_EQ(attempt(settings + "AAAA", "d" + std::to_string(i)), "wrong-password");
    EXPECT_EQ(attempt(stored, "planted"), "blocked");
    EXPECT_EQ(server_->Column("SELECT count(*) FROM " + schema_ + ".sessions WHERE token_digest = 'planted'")[0], "0");
    auto blocked = Await(App::Create(Options(), "B2", PgBackend())->GetAuth().SignInWithEmailAndPasswordAsync("b@example.com", kPassword));
    EXPECT_EQ(blocked.Error(), ErrorCode::TooManyRequests) << blocked.Exception();

    // The app's own path goes on: B's device still reads and writes its rows, A's its own.
    ASSERT_TRUE(Await(appB->GetDatabase().Collection("ChildInfo").Document("kidB").SetAsync(
                          {{"ParentId", b}, {"ChildNick", "Bobby"}}, SetOptions::MergeAll))
                    .IsCompleted());
    auto seen = Await(appB->GetDatabase().Collection("ChildInfo").WhereEqualTo("ParentId", b).GetSnapshotAsync());
    ASSERT_TRUE(seen.IsCompleted()) << seen.Exception();
    EXPECT_EQ(seen.Result().Count(), 1u);
    EXPECT_EQ(Await(appA->GetDatabase().Collection("ChildInfo").WhereEqualTo("ParentId", a).GetSnapshotAsync())
                  .Result()
                  .Count(),
              0u);
    // And the real digest of B's live session is what the policy admits (the device's own secret).
    ASSERT_EQ(raw.Exec("SELECT set_config('arbook.session', '" + bDigest + "', false)").sqlstate, "");
    EXPECT_EQ(raw.Exec("SELECT id FROM documents").first, "kidB");
    appB->GetAuth().SignOut();
}

// A store of the first version granted every table to PUBLIC. The app does not work on one (it waits,
// its writes queued, for the owner); arbook admin's next start upgrades it, and then the grants are the
// narrow ones and what was stored is all there.
TEST_F(PostgresCloudTest, AStoreOfTheFirstVersionIsUpgradedByTheOwner) {
    std::string uid;
    auto app = PgSignedIn("Secondary", "old@example.com", &uid);
    ASSERT_TRUE(Await(app->GetDatabase().Collection("ChildInfo").Document("kid").SetAsync(
                          {{"ParentId", uid}, {"ChildNick", "Ann"}}, SetOptions::MergeAll))
                    .IsCompleted());
    const std::string& s = schema_;
    server_->AsSuperuser("SET search_path = " + s +
                         "; DROP POLICY parent_rows ON documents; DROP POLICY parent_rows ON applied_writes; "
                         "DROP POLICY portal_rows ON applied_writes; ALTER TABLE applied_writes DISABLE ROW LEVEL "
                         "SECURITY; CREATE POLICY parent_rows ON documents USING (owner = (SELECT user_id FROM "
                         "sessions WHERE token_digest = current_setting('arbook.session', true))); "
                         "DROP FUNCTION arbook_sign_in, arbook_sign_in_settings, arbook_sign_out, arbook_grant_app; "
                         "REVOKE ALL ON meta, documents, applied_writes FROM arbook_app; "
                         "GRANT SELECT, INSERT, UPDATE, DELETE ON meta, documents, accounts, sessions, applied_writes "
                         "TO PUBLIC; UPDATE meta SET value = '1' WHERE key = 'schema'");
    EXPECT_EQ(CodeOf([&] { PostgresStore store(server_->App(s), PostgresAccess::App); }), ErrorCode::Unavailable);

    PgPortal();  // arbook admin starts
    EXPECT_EQ(server_->Column("SELECT value FROM " + s + ".meta WHERE key = 'schema'")[0], "2");
    EXPECT_EQ(server_->Column("SELECT count(*) FROM information_schema.role_table_grants WHERE table_schema = '" + s +
                              "' AND grantee = 'PUBLIC'")[0],
              "0");
    RawConnection raw(server_->App(s));
    EXPECT_EQ(raw.Exec("SELECT count(*) FROM sessions").sqlstate, "42501");
    EXPECT_EQ(raw.Exec("SELECT count(*) FROM accounts").sqlstate, "42501");

    // The session made before the upgrade goes on, and a new sign-in works.
    auto seen = Await(app->GetDatabase().Collection("ChildInfo").WhereEqualTo("ParentId", uid).GetSnapshotAsync());
    ASSERT_TRUE(seen.IsCompleted()) << seen.Exception();
    EXPECT_EQ(seen.Result().Count(), 1u);
    auto again = Await(App::Create(Options(), "Other", PgBackend())->GetAuth().SignInWithEmailAndPasswordAsync("old@example.com", kPassword));
    EXPECT_TRUE(again.IsCompleted()) << again.Exception();
}
