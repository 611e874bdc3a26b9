/*
 * Drives the cloud document database through its public asynchronous calls and checks what queries
 * return, which calls are refused and with which error code. Each fixture's set-up runs its base's
 * first, then signs a parent in and keeps the user id, because documents are written and queried
 * under that id in their ParentId field. The access tests add a second signed-in app, so that one
 * parent can try to reach the other's documents. The fault tests instead put a wrapper around the
 * backend that makes chosen calls fail. A call hands back a task, and a test must await it before
 * reading its result or error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "cloud_fixture.h"
#include "platform/cloud/fault_injection.h"
#include "platform/cloud/ids.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

namespace {

// Keeps the order of the snapshot, so a comparison with a list checks the order of the documents
// as well as which ones matched. The task must already have completed, since its result is read
// without a check.
std::vector<std::string> Ids(const Task<QuerySnapshot>& t) {
    std::vector<std::string> ids;
    for (const auto& d : t.Result().Documents()) ids.push_back(d.Id());
    return ids;
}

}  // namespace

// Starts each test with one parent signed in. The app is held as a member so that it lives as long
// as the database handle taken from it.
class DatabaseTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        app_ = SignedIn("Secondary", "parent@example.com", &uid_);
        db_ = app_->GetDatabase();
    }

    // Writes as the signed-in parent. The emplace adds ParentId only where the caller gave none,
    // so a test can still pass an owner of its own. The write merges, so a second Put to the same
    // id adds to the document instead of replacing it. A failed assertion here leaves only this
    // helper, and the test goes on.
    void Put(const std::string& collection, const std::string& id, ValueMap fields) {
        fields.emplace("ParentId", uid_);
        auto t = Await(db_.Collection(collection).Document(id).SetAsync(fields, SetOptions::MergeAll));
        ASSERT_TRUE(t.IsCompleted()) << t.Exception();
    }

    std::shared_ptr<App> app_;
    DocumentDatabase db_;
    std::string uid_;
};

// Conditions are joined by "and", and their order does not matter. Document d has the fields of a
// but lies in another collection, so it would show up in the results if the collection were
// ignored.
TEST_F(DatabaseTest, QueriesMatchEveryCondition) {
    Put("AppExpProgress", "a", {{"ChildId", "c1"}, {"AppId", "Science"}});
    Put("AppExpProgress", "b", {{"ChildId", "c1"}, {"AppId", "Chemistry"}});
    Put("AppExpProgress", "c", {{"ChildId", "c2"}, {"AppId", "Science"}});
    Put("AppProgress", "d", {{"ChildId", "c1"}, {"AppId", "Science"}});

    struct Case {
        std::vector<std::pair<std::string, Value>> where;
        std::vector<std::string> ids;
    };
    // Asking for ChildId c1 and ChildId c2 at once must give nothing: the second condition on a
    // field adds to the first and does not replace it. With replacement that row would return c.
    const Case cases[] = {
        {{}, {"a", "b", "c"}},
        {{{"ChildId", "c1"}}, {"a", "b"}},
        {{{"ChildId", "c1"}, {"AppId", "Science"}}, {"a"}},
        {{{"AppId", "Science"}, {"ChildId", "c2"}}, {"c"}},
        {{{"ChildId", "c1"}, {"ChildId", "c2"}}, {}},
        {{{"ChildId", "c3"}}, {}},
    };
    for (const auto& c : cases) {
        // Each case starts from the owner condition, because a query without it is refused and
        // would never reach the matching under test.
        Query q = db_.Collection("AppExpProgress").WhereEqualTo("ParentId", uid_);
        for (const auto& [field, value] : c.where) q = q.WhereEqualTo(field, value);
        auto t = Await(q.GetSnapshotAsync());
        ASSERT_TRUE(t.IsCompleted()) << t.Exception();
        EXPECT_EQ(Ids(t), c.ids);
    }
}

// One document holds the number one as an integer, a double and a text, and also a true. A value
// matches only its own type, so each count is 1 or 0 and shows whether any conversion took place.
TEST_F(DatabaseTest, EqualityIsTypeStrictAndNullIsNotMissing) {
    Put("Apps", "doc", {{"I", 1}, {"B", true}, {"S", "1"}, {"D", 1.0}, {"N", Value()}, {"M", ValueMap{{"k", 1}}}});
    struct Case {
        const char* field;
        Value value;
        bool matches;
    };
    // A stored null equals null, but an absent field does not, and neither does a field with a
    // value. The strictness reaches into maps: {"k": 1} does not match {"k": 1.0}.
    const Case cases[] = {
        {"I", 1, true},          {"I", true, false},  {"I", "1", false},         {"I", 1.0, false},
        {"B", true, true},       {"B", 1, false},     {"S", "1", true},          {"S", 1, false},
        {"D", 1.0, true},        {"D", 1, false},     {"N", Value(), true},      {"Missing", Value(), false},
        {"I", Value(), false},   {"M", ValueMap{{"k", 1}}, true}, {"M", ValueMap{{"k", 1.0}}, false},
    };
    for (const auto& c : cases) {
        auto t = Await(
            db_.Collection("Apps").WhereEqualTo("ParentId", uid_).WhereEqualTo(c.field, c.value).GetSnapshotAsync());
        ASSERT_TRUE(t.IsCompleted()) << t.Exception();
        EXPECT_EQ(t.Result().Count(), c.matches ? 1u : 0u) << c.field << " == " << c.value.ToJson();
    }
}

// Makes references without writing a document, so 20000 ids cost little.
TEST_F(DatabaseTest, GeneratedIdsAreUniqueLettersAndDigits) {
    std::set<std::string> seen;
    auto collection = db_.Collection("AppProgress");
    for (int i = 0; i < 20000; ++i) {
        std::string id = collection.Document().Id();
        ASSERT_EQ(id.size(), kDocumentIdLength);
        // The cast matters: isalnum is undefined for a negative value, which a plain char can
        // hold.
        for (char c : id) ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << id;
        ASSERT_TRUE(seen.insert(id).second) << "repeated id " << id;
    }
    // Letters of both cases and digits all turn up: the alphabet is used in full.
    std::set<char> chars;
    for (const auto& id : seen) chars.insert(id.begin(), id.end());
    // 26 small letters, 26 capitals and 10 digits make 62. Since the loop above let nothing else
    // through, reaching this size means that each of them occurred.
    EXPECT_EQ(chars.size(), 62u);
}

// The second write names no ParentId. It is still accepted, because the merge keeps the stored
// owner, and the final document has the fields of both writes.
TEST_F(DatabaseTest, ReferencesOfResultsWriteBackToTheSameDocument) {
    Put("Apps", "mine", {{"Science", "owned"}});
    auto q = Await(db_.Collection("Apps").WhereEqualTo("ParentId", uid_).GetSnapshotAsync());
    ASSERT_EQ(q.Result().Count(), 1u);
    auto ref = q.Result().Documents()[0].Reference();
    EXPECT_EQ(ref.Path(), "Apps/mine");
    ASSERT_TRUE(Await(ref.SetAsync({{"Chemistry", "owned"}}, SetOptions::MergeAll)).IsCompleted());
    auto again = Await(db_.Collection("Apps").WhereEqualTo("ParentId", uid_).GetSnapshotAsync());
    EXPECT_EQ(again.Result().Documents()[0].ToDictionary(),
              (ValueMap{{"ParentId", uid_}, {"Science", "owned"}, {"Chemistry", "owned"}}));
}

TEST_F(DatabaseTest, BadPathsAndValuesFaultWithInvalidArgument) {
    auto apps = db_.Collection("Apps");
    // All these writes are started while the array is built, before the first is awaited. Each
    // carries the right owner, so a refusal comes from the path or value and not from the access
    // rule. The bytes C0 AF are an overlong form of the slash, which UTF-8 forbids.
    const std::pair<const char*, Task<void>> writes[] = {
        {"slash in id", apps.Document("a/b").SetAsync({{"ParentId", uid_}}, SetOptions::MergeAll)},
        {"empty id", apps.Document("").SetAsync({{"ParentId", uid_}}, SetOptions::MergeAll)},
        {"dot-dot id", apps.Document("..").SetAsync({{"ParentId", uid_}}, SetOptions::MergeAll)},
        {"empty collection", db_.Collection("").Document("x").SetAsync({{"ParentId", uid_}}, SetOptions::MergeAll)},
        {"NaN", apps.Document("x").SetAsync({{"ParentId", uid_}, {"v", std::nan("")}}, SetOptions::MergeAll)},
        {"bad UTF-8", apps.Document("x").SetAsync({{"ParentId", uid_}, {"v", "\xC0\xAF"}}, SetOptions::MergeAll)},
    };
    for (const auto& [name, task] : writes) {
        // The awaited result is dropped and the state is then read from the task in the array,
        // which refers to the same call.
        Await(task);
        EXPECT_TRUE(task.IsFaulted()) << name;
        EXPECT_EQ(task.Error(), ErrorCode::InvalidArgument) << name << ": " << task.Exception();
    }
    auto q = Await(apps.WhereEqualTo("ParentId", uid_).GetSnapshotAsync());
    EXPECT_EQ(q.Result().Count(), 0u) << "a refused write left a document";
}

// Two parents on one store: each sees and writes only its own documents.
class AccessRuleTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        other_ = SignedIn("Other", "other@example.com", &otherUid_);
        auto t = Await(other_->GetDatabase().Collection("ChildInfo").Document("theirChild").SetAsync(
            {{"ParentId", otherUid_}, {"ChildNick", "Theirs"}}, SetOptions::MergeAll));
        ASSERT_TRUE(t.IsCompleted()) << t.Exception();
    }

    // Reads as the other parent, since this parent may not query those documents. The count must
    // be 1, so a document wrongly created for the other parent in ChildInfo is noticed here too.
    ValueMap TheirChild() {
        auto q = Await(other_->GetDatabase()
                           .Collection("ChildInfo")
                           .WhereEqualTo("ParentId", otherUid_)
                           .GetSnapshotAsync());
        EXPECT_EQ(q.Result().Count(), 1u);
        return q.Result().Documents().at(0).ToDictionary();
    }

    std::shared_ptr<App> other_;
    std::string otherUid_;
};

TEST_F(AccessRuleTest, RefusesWritesToAnotherParentsDocuments) {
    const ValueMap before = TheirChild();
    auto children = db_.Collection("ChildInfo");
    // The owner is judged both on the stored document and on the one that would result. The first
    // merge names no owner and so would keep theirs; the second names the caller, but the stored
    // document still belongs to someone else. A missing owner or the number 5 is a refusal of
    // permission, not an invalid argument.
    const std::pair<const char*, Task<void>> writes[] = {
        {"merge into their document", children.Document("theirChild").SetAsync({{"ChildNick", "Mine now"}},
                                                                                  SetOptions::MergeAll)},
        {"merge with my id into their document",
         children.Document("theirChild").SetAsync({{"ParentId", uid_}, {"ChildNick", "x"}}, SetOptions::MergeAll)},
        {"overwrite their document",
         children.Document("theirChild").SetAsync({{"ParentId", uid_}}, SetOptions::Overwrite)},
        {"create a document for them", children.Document().SetAsync({{"ParentId", otherUid_}}, SetOptions::MergeAll)},
        {"create a document without owner", children.Document().SetAsync({{"ChildNick", "x"}}, SetOptions::MergeAll)},
        {"owner that is not text", children.Document().SetAsync({{"ParentId", 5}}, SetOptions::MergeAll)},
    };
    for (const auto& [name, task] : writes) {
        Await(task);
        EXPECT_TRUE(task.IsFaulted()) << name;
        EXPECT_EQ(task.Error(), ErrorCode::PermissionDenied) << name << ": " << task.Exception();
    }
    EXPECT_EQ(TheirChild(), before);
}

// The caller owns the document before the write but would not after it, and that alone is enough
// to refuse it.
TEST_F(AccessRuleTest, RefusesGivingAwayOwnDocuments) {
    Put("ChildInfo", "mine", {{"ChildNick", "Mine"}});
    auto t = Await(db_.Collection("ChildInfo").Document("mine").SetAsync({{"ParentId", otherUid_}}, SetOptions::MergeAll));
    EXPECT_EQ(t.Error(), ErrorCode::PermissionDenied);
    auto q = Await(db_.Collection("ChildInfo").WhereEqualTo("ParentId", uid_).GetSnapshotAsync());
    ASSERT_EQ(q.Result().Count(), 1u);
    EXPECT_EQ(q.Result().Documents()[0].ToDictionary().at("ParentId"), Value(uid_));
}

TEST_F(AccessRuleTest, RefusesQueriesNotBoundToOwnUserId) {
    auto children = db_.Collection("ChildInfo");
    // A query has to be bound by an equality on ParentId with the caller's id as text. Otherwise
    // it faults, rather than returning a result cut down to the caller's own documents. A list
    // that holds the right id does not count.
    const std::pair<const char*, Query> queries[] = {
        {"no condition", children},
        {"their id", children.WhereEqualTo("ParentId", otherUid_)},
        {"another field only", children.WhereEqualTo("ChildNick", "Theirs")},
        {"my id as a list", children.WhereEqualTo("ParentId", ValueList{Value(uid_)})},
    };
    for (const auto& [name, query] : queries) {
        auto t = Await(query.GetSnapshotAsync());
        EXPECT_TRUE(t.IsFaulted()) << name;
        EXPECT_EQ(t.Error(), ErrorCode::PermissionDenied) << name << ": " << t.Exception();
    }
    // The properly bound query completes with no documents: having nothing of one's own is not an
    // error.
    auto mine = Await(children.WhereEqualTo("ParentId", uid_).GetSnapshotAsync());
    ASSERT_TRUE(mine.IsCompleted());
    EXPECT_EQ(mine.Result().Count(), 0u);
}

// The calls still pass the right user id, so the error shows that a signed-in user is required,
// whatever the ParentId says. The code differs from the one for touching another parent's
// documents.
TEST_F(AccessRuleTest, NobodySignedInCanDoNothing) {
    app_->GetAuth().SignOut();
    EXPECT_FALSE(app_->GetAuth().CurrentUser());
    auto w = Await(db_.Collection("Apps").Document().SetAsync({{"ParentId", uid_}}, SetOptions::MergeAll));
    auto q = Await(db_.Collection("Apps").WhereEqualTo("ParentId", uid_).GetSnapshotAsync());
    EXPECT_EQ(w.Error(), ErrorCode::Unauthenticated);
    EXPECT_EQ(q.Error(), ErrorCode::Unauthenticated);
}

// Signing in, querying and writing must each fail on the key, while the log gets a single error
// line for all three. Neither the wrong key nor the right one may appear in a log entry.
TEST_F(CloudTest, WrongApiKeyFaultsEveryCallAndIsNeverLogged) {
    std::string uid = CreateParent("key@example.com");  // records the project's key in the store
    const std::string wrongKey = "wrong-key-0d9f2b61c3";
    auto app = App::Create(Options(wrongKey), "Secondary", TestBackend());
    auto s = Await(app->GetAuth().SignInWithEmailAndPasswordAsync("key@example.com", kPassword));
    auto q = Await(app->GetDatabase().Collection("Apps").WhereEqualTo("ParentId", uid).GetSnapshotAsync());
    auto w = Await(app->GetDatabase().Collection("Apps").Document().SetAsync({{"ParentId", uid}}, SetOptions::MergeAll));
    for (auto error : {s.Error(), q.Error(), w.Error()}) EXPECT_EQ(error, ErrorCode::InvalidApiKey);
    EXPECT_NE(s.Exception().find("API key"), std::string::npos) << s.Exception();
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cloud app \"Secondary\": ", true), 1);
    for (const auto& e : Log::Entries()) {
        EXPECT_EQ(e.text.find(wrongKey), std::string::npos) << e.text;
        EXPECT_EQ(e.text.find(kTestApiKey), std::string::npos) << e.text;
    }
    EXPECT_EQ(s.Exception().find(wrongKey), std::string::npos);
}

// The key is the right one here and only the project differs, so the error is about settings and
// its text names the project that was asked for.
TEST_F(CloudTest, StoreOfAnotherProjectIsRefused) {
    CreateParent("p@example.com");
    auto app = App::Create({kTestApiKey, "1:test:app", "another-project"}, "Secondary", TestBackend());
    auto s = Await(app->GetAuth().SignInWithEmailAndPasswordAsync("p@example.com", kPassword));
    EXPECT_EQ(s.Error(), ErrorCode::InvalidSettings);
    EXPECT_NE(s.Exception().find("another-project"), std::string::npos) << s.Exception();
}

// The test keeps its own pointer to the wrapper the app was given, so it can order faults while
// the app runs. Signing in happens in the set-up, before a test orders any, and so uses none up.
class FaultInjectionTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        faults_ = std::make_shared<FaultInjectionBackend>(TestBackend());
        app_ = SignedIn("Secondary", "faults@example.com", &uid_, faults_);
    }
    // Writes the same document each time, so the stored n tells which write was the last to take
    // effect.
    Task<void> Write(int n) {
        return Await(app_->GetDatabase().Collection("Apps").Document("d").SetAsync({{"ParentId", uid_}, {"n", n}},
                                                                                  SetOptions::MergeAll));
    }
    Task<QuerySnapshot> Read() {
        return Await(app_->GetDatabase().Collection("Apps").WhereEqualTo("ParentId", uid_).GetSnapshotAsync());
    }
    std::shared_ptr<FaultInjectionBackend> faults_;
    std::shared_ptr<App> app_;
    std::string uid_;
};

// Two faults are ordered for writes. The query between passes and uses none up, writes 2 and 3
// take one each, and write 4 gets through, leaving n at 4 and no faults remaining.
TEST_F(FaultInjectionTest, NextWritesFaultWhileQueriesPass) {
    ASSERT_TRUE(Write(1).IsCompleted());
    faults_->InjectNext(2, FaultKind::Fault, FaultScope::Writes, "unavailable for the test");
    EXPECT_TRUE(Read().IsCompleted());
    auto w2 = Write(2), w3 = Write(3);
    EXPECT_TRUE(w2.IsFaulted());
    EXPECT_NE(w2.Exception().find("unavailable for the test"), std::string::npos);
    EXPECT_TRUE(w3.IsFaulted());
    EXPECT_TRUE(Write(4).IsCompleted());
    EXPECT_EQ(faults_->Remaining(), 0);
    EXPECT_EQ(Read().Result().Documents()[0].ToDictionary().at("n"), Value(4));
}

// A cancelled task is not a faulted one, so code that checks only for faults would miss it. The
// write does not use up the cancellation meant for queries.
TEST_F(FaultInjectionTest, NextQueriesEndCancelledWhileWritesPass) {
    faults_->InjectNext(1, FaultKind::Cancel, FaultScope::Queries);
    EXPECT_TRUE(Write(1).IsCompleted());
    auto q = Read();
    EXPECT_TRUE(q.IsCanceled());
    EXPECT_FALSE(q.IsFaulted());
    EXPECT_TRUE(Read().IsCompleted());
}

// The order covers calls of both kinds but only one of them. The write takes it, so the query
// after it runs normally and still finds n at 1.
TEST_F(FaultInjectionTest, CancelledWriteChangesNothing) {
    ASSERT_TRUE(Write(1).IsCompleted());
    faults_->InjectNext(1, FaultKind::Cancel, FaultScope::AllCalls);
    EXPECT_TRUE(Write(2).IsCanceled());
    EXPECT_EQ(Read().Result().Documents()[0].ToDictionary().at("n"), Value(1));
}
