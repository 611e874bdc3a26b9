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
