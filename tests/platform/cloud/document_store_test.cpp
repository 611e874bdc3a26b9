// What every DocumentStore must do, run against each store this build has: the embedded one, and the
// server one on a throwaway PostgreSQL server (skipped where that cannot start).
#include <gtest/gtest.h>

#include "cloud_fixture.h"
#include "platform/cloud/error.h"
#include "platform/cloud/sqlite_store.h"

#include <sys/stat.h>
#include "support/postgres_server.h"

using namespace arbook::cloud;
using namespace arbook::cloud::testing;

namespace {

// Runs one set of storage expectations against each entry of kStores, then a few checks of
// SqliteStore alone. For each parameterized test the fixture asks the entry whether its store is
// available, opens an empty one, and drops it at the end. The tests write inside transactions and
// read back through the same DocumentStore interface, so they hold for a store whatever it keeps
// its rows in. The SqliteStore tests open files by path themselves, some of them twice, to check
// what a later opening or a second connection finds.
struct StoreKind {
    const char* name;
    // Null when the store can be opened here; else why not.
    std::function<const std::string*()> unavailable;
    // Must give a store with nothing in it, since the tests compare whole result lists. The folder
    // is a new one for each test; an entry that keeps its data elsewhere has to find its own fresh
    // place.
    std::function<std::unique_ptr<DocumentStore>(const std::filesystem::path& dir)> open;
};

// An entry added here gets every TEST_P below. Its name becomes the end of the test names, so it
// must be unique and made of letters, digits or underscores.
const StoreKind kStores[] = {
    {"sqlite", [] { return nullptr; },
     [](const std::filesystem::path& dir) { return std::make_unique<SqliteStore>(dir / "store.sqlite"); }},
    // The portal's role: the contract is about storing, and it sees every owner's rows.
    {"postgres",
     []() -> const std::string* {
         // SetUp reads the reason through this pointer after the lambda has returned, so the
         // string must outlive the call.
         return PostgresTestServer::Shared() ? nullptr : &PostgresTestServer::SkipReason();
     },
     [](const std::filesystem::path&) {
         // Used without a null check: SetUp calls open only after unavailable has returned null.
         // The server is shared between tests, and the new schema is what keeps their rows apart.
         auto* server = PostgresTestServer::Shared();
         return std::make_unique<PostgresStore>(server->Owner(server->NewSchema()), PostgresAccess::Portal);
     }},
};

class DocumentStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, and TearDown still runs afterwards, with store_ null and
        // dir_ empty.
        if (const std::string* why = GetParam().unavailable()) GTEST_SKIP() << *why;
        dir_ = MakeTempDir();
        store_ = GetParam().open(dir_);
    }
    void TearDown() override {
        // The store is closed before the folder that may hold its file is removed.
        store_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    void Put(const std::string& collection, const std::string& id, const std::string& owner, ValueMap fields) {
        InWriteTransaction(*store_, [&] { store_->PutDocument(collection, id, owner, fields); });
    }
    // Keeps the order in which the store returns the documents, so the comparisons check the order
    // as well as the members. No owner means the documents of all owners.
    std::vector<std::string> Ids(const std::string& collection, std::optional<std::string> owner,
                                 std::vector<FieldFilter> filters = {}) {
        std::vector<std::string> ids;
        for (const auto& d : store_->Query(collection, owner, filters)) ids.push_back(d.id);
        return ids;
    }
    std::filesystem::path dir_;
    std::unique_ptr<DocumentStore> store_;
};

}  // namespace

TEST_P(DocumentStoreContract, DocumentsByCollectionOwnerAndFilters) {
    // "b" goes in before "a", so the expected a, b, c can only come from ordering by id, not by
    // insertion.
    Put("C", "b", "u1", {{"k", 1}});
    Put("C", "a", "u1", {{"k", 2}});
    Put("C", "c", "u2", {{"k", 1}});
    // The same id and owner as a document in "C": it must neither replace that one (k stays 2
    // there) nor appear in queries of "C".
    Put("D", "a", "u1", {{"k", 1}});
    EXPECT_EQ(Ids("C", std::nullopt), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Ids("C", "u1"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Ids("C", std::nullopt, {{"k", 1}}), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(Ids("C", "u1", {{"k", 1}}), (std::vector<std::string>{"b"}));
    EXPECT_EQ(Ids("C", "u3"), std::vector<std::string>{});
    EXPECT_EQ(store_->GetDocument("D", "a"), (ValueMap{{"k", 1}}));
    EXPECT_FALSE(store_->GetDocument("D", "b"));
}

TEST_P(DocumentStoreContract, PutReplacesBodyAndOwner) {
    Put("C", "x", "u1", {{"v", 1}});
    // A put is no merge: "v" must be gone afterwards, not kept beside "w".
    Put("C", "x", "u1", {{"w", 2}});
    EXPECT_EQ(store_->GetDocument("C", "x"), (ValueMap{{"w", 2}}));
    Put("C", "x", "u2", {{"w", 3}});
    EXPECT_EQ(Ids("C", "u1"), std::vector<std::string>{});
    EXPECT_EQ(Ids("C", "u2"), std::vector<std::string>{"x"});
}

TEST_P(DocumentStoreContract, RolledBackWritesLeaveNothing) {
    Put("C", "x", "u1", {{"v", 1}});
    // The error comes after both writes, one over an existing document and one new. Both must be
    // undone, and the error must still reach the caller.
    EXPECT_THROW(InWriteTransaction(*store_,
                                    [&] {
                                        store_->PutDocument("C", "x", "u1", {{"v", 2}});
                                        store_->PutDocument("C", "y", "u1", {{"v", 2}});
                                        throw CloudError(ErrorCode::PermissionDenied, "no");
                                    }),
                 CloudError);
    EXPECT_EQ(store_->GetDocument("C", "x"), (ValueMap{{"v", 1}}));
    EXPECT_FALSE(store_->GetDocument("C", "y"));
}

// A read earlier in the transaction must not mislead the writes that follow it, whether they go to
// the document read or to another. Here x goes from u1 with v 1 to u2 with v 3 and then v 4, while
// y stays with u1.
TEST_P(DocumentStoreContract, WritesAfterAReadInTheSameTransaction) {
    Put("C", "x", "u1", {{"v", 1}});
    Put("C", "y", "u1", {{"v", 1}});
    InWriteTransaction(*store_, [&] {
        ASSERT_TRUE(store_->GetDocument("C", "x"));
        store_->PutDocument("C", "y", "u1", {{"v", 2}});  // not the document read
        store_->PutDocument("C", "x", "u2", {{"v", 3}});  // the one read, to another owner
        // By now the owner found by the read, u1, is out of date through this transaction's own
        // write.
        store_->PutDocument("C", "x", "u2", {{"v", 4}});
    });
    EXPECT_EQ(store_->GetDocument("C", "x"), (ValueMap{{"v", 4}}));
    EXPECT_EQ(store_->GetDocument("C", "y"), (ValueMap{{"v", 2}}));
    EXPECT_EQ(Ids("C", "u1"), std::vector<std::string>{"y"});
    EXPECT_EQ(Ids("C", "u2"), std::vector<std::string>{"x"});
}

TEST_P(DocumentStoreContract, AccountsAndSessions) {
    // The address is given twice, as typed and in lower case; lookups by e-mail go by the second.
    Account a{"uid1", "Mum@Example.com", "mum@example.com", "$hash", 0, 0, 1};
    Account b{"uid2", "dad@example.com", "dad@example.com", "$hash", 0, 0, 2};
    InWriteTransaction(*store_, [&] {
        store_->PutAccount(a);
        store_->PutAccount(b);
    });
    EXPECT_EQ(store_->FindAccountByEmail("mum@example.com")->userId, "uid1");
    EXPECT_EQ(store_->FindAccountById("uid2")->email, "dad@example.com");
    EXPECT_FALSE(store_->FindAccountByEmail("Mum@Example.com"));  // the caller folds; the store compares keys
    EXPECT_EQ(store_->ListAccounts().size(), 2u);

    // Same e-mail key as uid2 under a new user id. The store has to refuse it with AlreadyExists,
    // not replace the first account.
    Account clash = b;
    clash.userId = "uid3";
    try {
        InWriteTransaction(*store_, [&] { store_->PutAccount(clash); });
        ADD_FAILURE() << "a second account got the same e-mail";
    } catch (const CloudError& e) {
        EXPECT_EQ(e.code(), ErrorCode::AlreadyExists);
    }

    // Two sessions of one user and one of another, to show that DeleteSessionsOf ends all of the
    // first user's and spares the rest.
    InWriteTransaction(*store_, [&] {
        store_->PutSession("d1", "uid1", 1);
        store_->PutSession("d2", "uid1", 1);
        store_->PutSession("d3", "uid2", 1);
    });
    EXPECT_EQ(store_->FindSession("d1"), "uid1");
    InWriteTransaction(*store_, [&] { store_->DeleteSessionsOf("uid1"); });
    EXPECT_FALSE(store_->FindSession("d1"));
    EXPECT_FALSE(store_->FindSession("d2"));
    EXPECT_EQ(store_->FindSession("d3"), "uid2");
    InWriteTransaction(*store_, [&] { store_->DeleteSession("d3"); });
    EXPECT_FALSE(store_->FindSession("d3"));
}

// The conditional write takes effect only onto the expected document, for a live session of the new
// owner, and never applies a write id twice.
TEST_P(DocumentStoreContract, PutIfUnchangedWritesOnlyOntoTheExpectedDocumentForALiveSession) {
    // The nested map makes the comparison go below the top level: one case differs from this only
    // in m.x.
    const ValueMap stored{{"v", 1}, {"m", ValueMap{{"x", 1}}}};
    const ValueMap next{{"v", 2}, {"m", ValueMap{{"x", 1}}}};
    // One attempt: the session digest and owner it claims, the document it aims at and what it
    // expects to find there. Each refused case breaks a single condition.
    struct Case {
        const char* what;
        const char* digest;
        const char* owner;
        const char* id;
        ValueMap expected;
        bool written;
    };
    const Case cases[] = {
        {"the document changed meanwhile", "d1", "u1", "x", {{"v", 1}, {"m", ValueMap{{"x", 2}}}}, false},
        {"a value of another type", "d1", "u1", "x", {{"v", 1.0}, {"m", ValueMap{{"x", 1}}}}, false},
        {"no such document", "d1", "u1", "y", stored, false},
        {"an ended session", "d-ended", "u1", "x", stored, false},
        {"another user's session", "d2", "u1", "x", stored, false},
        {"the expected document, a live session", "d1", "u1", "x", stored, true},
    };
    InWriteTransaction(*store_, [&] {
        store_->PutSession("d1", "u1", 1);
        store_->PutSession("d2", "u2", 1);
        store_->PutSession("d-ended", "u1", 1);
        // Created and then deleted, so this digest was once valid and is refused because the
        // session ended.
        store_->DeleteSession("d-ended");
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the starting document back, so no case depends on the one before it.
        Put("C", "x", "u1", stored);
        EXPECT_EQ(store_->PutDocumentIfUnchanged(c.digest, "", "C", c.id, c.owner, c.expected, next), c.written);
        EXPECT_EQ(store_->GetDocument("C", "x"), c.written ? next : stored);
        // A refused write to a missing document must not create it either.
        EXPECT_FALSE(store_->GetDocument("C", "y"));
    }

    // With a write id: applied once; sent again onto its own result it changes nothing, and the id is
    // still known to the locked path.
    Put("C", "x", "u1", stored);
    EXPECT_TRUE(store_->PutDocumentIfUnchanged("d1", "w1", "C", "x", "u1", stored, next));
    const ValueMap again{{"v", 3}};
    // The expected document matches what is stored, so only the known id "w1" can stop this write:
    // v stays 2 and does not become 3.
    store_->PutDocumentIfUnchanged("d1", "w1", "C", "x", "u1", next, again);
    EXPECT_EQ(store_->GetDocument("C", "x"), next);
    // PutDocumentOnce must recognize an id first used by PutDocumentIfUnchanged, so a write
    // retried by the other route is still applied once.
    InWriteTransaction(*store_, [&] { store_->PutDocumentOnce("w1", "C", "x", "u1", again); });
    EXPECT_EQ(store_->GetDocument("C", "x"), next);
}

INSTANTIATE_TEST_SUITE_P(Stores, DocumentStoreContract, ::testing::ValuesIn(kStores),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, RefusesFilesThatAreNotItsStores) {
    auto dir = MakeTempDir();
    WriteFile(dir / "junk.sqlite", std::string(8192, 'j'));
    try {
        SqliteStore junk(dir / "junk.sqlite");
        ADD_FAILURE() << "opened a file that is not a database";
    } catch (const CloudError& e) {
        EXPECT_EQ(e.code(), ErrorCode::DataLoss) << e.what();
    }
    {
        // The inner block closes the store before the file is opened again. It starts as a valid
        // store, and only its recorded schema version is then raised to 99.
        SqliteStore store(dir / "future.sqlite");
        InWriteTransaction(store, [&] { store.PutMeta("schema", "99"); });
    }
    try {
        SqliteStore future(dir / "future.sqlite");
        ADD_FAILURE() << "opened a store of a later schema";
    } catch (const CloudError& e) {
        EXPECT_EQ(e.code(), ErrorCode::DataLoss);
        EXPECT_NE(std::string(e.what()).find("schema version 99"), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(dir);
}

// A read in one transaction tells nothing about the row in the next: another connection may have
// handed the document to someone else in between.
TEST(SqliteStore, AWriteDoesNotTrustAReadOfAnEarlierTransaction) {
    auto dir = MakeTempDir();
    // Both connections stay open throughout, so a could still be holding what it learned about x
    // before b changed it.
    SqliteStore a(dir / "store.sqlite"), b(dir / "store.sqlite");
    InWriteTransaction(a, [&] { a.PutDocument("C", "x", "u1", {{"v", 1}}); });
    InWriteTransaction(a, [&] { ASSERT_TRUE(a.GetDocument("C", "x")); });
    InWriteTransaction(b, [&] { b.PutDocument("C", "x", "u2", {{"v", 2}}); });
    // If a still took u1 for the current owner, the row could stay listed under u2; the two owner
    // queries below would show it.
    InWriteTransaction(a, [&] { a.PutDocument("C", "x", "u1", {{"v", 3}}); });
    EXPECT_EQ(a.GetDocument("C", "x"), (ValueMap{{"v", 3}}));
    EXPECT_EQ(a.Query("C", "u1", {}).size(), 1u);
    EXPECT_TRUE(a.Query("C", "u2", {}).empty());
    std::filesystem::remove_all(dir);
}

TEST(SqliteStore, ItsFilesAndFolderAreTheOwnersOnlyWhateverTheUmask) {
    namespace fs = std::filesystem;
    const fs::path root = MakeTempDir();
    const fs::path file = root / "data" / "cloud" / "store.sqlite";
    auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    const auto rw = fs::perms::owner_read | fs::perms::owner_write;
    // With a umask of 0 nothing is masked out, so the modes seen below are the ones the store asks
    // for itself. The umask belongs to the whole process and is put back afterwards.
    const mode_t old = ::umask(0);
    arbook::Log::Clear();
    {
        SqliteStore store(file);
        // Made with the owner's rights from the start: nothing was ever open, so nothing is said.
        EXPECT_EQ(arbook::Log::Count(arbook::LogLevel::Warning, "The cloud store's files were open", true), 0);
        // A write brings the -wal and -shm files into being. They are checked while the store is
        // open, because SQLite normally removes them when the last connection closes.
        store.BeginWrite();
        store.PutMeta("k", "v");
        store.Commit();
        EXPECT_EQ(mode(file.parent_path()), fs::perms::owner_all);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            ASSERT_TRUE(fs::exists(file.string() + suffix));
            EXPECT_EQ(mode(file.string() + suffix), rw);
        }
    }
    ::umask(old);

    // Files an earlier run left open to everyone are tightened on open, with one line.
    fs::permissions(file, fs::perms::all, fs::perm_options::replace);
    fs::permissions(file.parent_path(), fs::perms::all, fs::perm_options::replace);
    arbook::Log::Clear();
    { SqliteStore again(file); }
    EXPECT_EQ(mode(file), rw);
    EXPECT_EQ(mode(file.parent_path()), fs::perms::owner_all);
    // The file and its folder were both open, yet they share a single warning.
    EXPECT_EQ(arbook::Log::Count(arbook::LogLevel::Warning, "The cloud store's files were open to other users", true), 1);
    fs::remove_all(root);
}
