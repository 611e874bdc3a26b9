/*
 * Checks signing in to the embedded cloud service: the error texts, the growing block after failed
 * attempts, sessions kept between runs, and how passwords are stored. The app tests await a call
 * on an App and then often open the parent portal on the same store to see what was really kept. A
 * restart is played by dropping the handles, destroying the apps, draining the main thread and
 * creating an App under the same name. Time comes from a clock the tests move by hand, so blocks
 * run out without waiting. The last test drives CloudService directly, with a store that lets
 * other attempts in halfway.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "cloud_fixture.h"
#include "platform/cloud/cloud_service.h"
#include "platform/cloud/session_file.h"
#include "platform/cloud/sqlite_store.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

// One registered parent and one app named "Secondary". That name also picks the session file, so a
// later App under the same name finds the saved sign-in.
class AuthTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        uid_ = CreateParent("Parent@Example.com");
        // The backend asks this callback for the time, so adding to now_ moves the service's
        // clock. The callback holds the fixture's address and must not be called after the fixture
        // is gone.
        app_ = App::Create(Options(), "Secondary", TestBackend([this] { return now_.load(); }));
        auth_ = app_->GetAuth();
    }
    Task<User> SignIn(const std::string& email, const std::string& password) {
        return Await(auth_.SignInWithEmailAndPasswordAsync(email, password));
    }
    // Opens the portal anew for each read, so the account shown is the one in the store and not
    // something the app remembers.
    Account StoredAccount() { return OpenPortal()->Parent("parent@example.com"); }

    // Milliseconds; the starting value does not matter, only the steps added to it. It is atomic
    // so that the backend can read it from whichever thread it works on.
    std::atomic<std::int64_t> now_{1'700'000'000'000};
    std::string uid_;
    std::shared_ptr<App> app_;
    Auth auth_;
};

// The address is matched whatever its case, but the user carries it as it was registered.
TEST_F(AuthTest, SignsInWithEmailInAnyCase) {
    EXPECT_FALSE(auth_.CurrentUser());
    auto t = SignIn("pARENT@example.COM", kPassword);
    ASSERT_TRUE(t.IsCompleted()) << t.Exception();
    EXPECT_EQ(t.Result().UserId, uid_);
    EXPECT_EQ(t.Result().Email, "Parent@Example.com");
    ASSERT_TRUE(auth_.CurrentUser());
    EXPECT_EQ(auth_.CurrentUser()->UserId, uid_);
}

// Each failure must carry its own phrase and not the other's, because the two cases are told apart
// by their text.
TEST_F(AuthTest, FailuresCarryTheServiceTexts) {
    auto unknown = SignIn("nobody@example.com", kPassword);
    ASSERT_TRUE(unknown.IsFaulted());
    EXPECT_NE(unknown.Exception().find("There is no user record corresponding to this identifier"), std::string::npos)
        << unknown.Exception();
    EXPECT_EQ(unknown.Exception().find("password is invalid"), std::string::npos);

    auto wrong = SignIn("parent@example.com", "not the password");
    ASSERT_TRUE(wrong.IsFaulted());
    EXPECT_NE(wrong.Exception().find("The password is invalid"), std::string::npos) << wrong.Exception();
    EXPECT_EQ(wrong.Exception().find("There is no user record"), std::string::npos);
    EXPECT_FALSE(auth_.CurrentUser());
}

TEST_F(AuthTest, RepeatedFailuresBlockTheAccountForAGrowingTime) {
    // The free failures are answered as plain wrong passwords; the one after them is counted as
    // well and starts the first block.
    for (int i = 0; i < kFreeFailedSignIns; ++i) EXPECT_EQ(SignIn("parent@example.com", "wrong-1").Error(), ErrorCode::WrongPassword);

    auto blocked = SignIn("parent@example.com", "wrong-1");
    EXPECT_EQ(blocked.Error(), ErrorCode::TooManyRequests);
    EXPECT_NE(blocked.Exception().find("Try again in 1 second."), std::string::npos) << blocked.Exception();
    // Neither sign-in phrase: the login screen shows the block's own text, not theirs.
    EXPECT_EQ(blocked.Exception().find("password is invalid"), std::string::npos);
    EXPECT_EQ(blocked.Exception().find("There is no user record"), std::string::npos);

    // Even the right password waits out the block, and the waiting attempt does not count.
    EXPECT_EQ(SignIn("parent@example.com", kPassword).Error(), ErrorCode::TooManyRequests);
    // The right password was turned away during the block, so the count still stands at the
    // failure that started it.
    EXPECT_EQ(StoredAccount().failedSignIns, kFreeFailedSignIns + 1);

    // The clock has stood still since the block began, so this is exactly its end: a block of 1000
    // ms no longer holds at 1000 ms. The attempt is therefore checked, fails, and doubles the wait
    // to 2 seconds.
    now_ += 1000;
    auto longer = SignIn("parent@example.com", "wrong-2");
    EXPECT_EQ(longer.Error(), ErrorCode::TooManyRequests);
    EXPECT_NE(longer.Exception().find("Try again in 2 seconds."), std::string::npos) << longer.Exception();
    now_ += 2000;
    auto longest = SignIn("parent@example.com", "wrong-3");
    EXPECT_NE(longest.Exception().find("Try again in 4 seconds."), std::string::npos) << longest.Exception();

    // Once the 4 seconds are over the right password is accepted, and the stored count goes back
    // to zero.
    now_ += 4000;
    EXPECT_TRUE(SignIn("parent@example.com", kPassword).IsCompleted());
    EXPECT_EQ(StoredAccount().failedSignIns, 0);
    // With the old count still in place this failure would have been answered with a block of 8
    // seconds.
    EXPECT_EQ(SignIn("parent@example.com", "wrong-4").Error(), ErrorCode::WrongPassword) << "success resets the count";
}

// The wait is 1000 ms doubled for each failure after the first one that blocks: nine past the free
// ones give 1000 * 2^8 = 256000. The tenth would give 512000 and is cut to the limit.
TEST(SignInThrottle, BlockDoublesUpToFiveMinutes) {
    EXPECT_EQ(BlockAfterFailures(kFreeFailedSignIns), 0);
    EXPECT_EQ(BlockAfterFailures(kFreeFailedSignIns + 1), 1000);
    EXPECT_EQ(BlockAfterFailures(kFreeFailedSignIns + 2), 2000);
    EXPECT_EQ(BlockAfterFailures(kFreeFailedSignIns + 9), 256000);
    EXPECT_EQ(BlockAfterFailures(kFreeFailedSignIns + 10), kLongestBlockMs);
    // Doubling a million times would overflow any integer, so the limit has to hold here too.
    EXPECT_EQ(BlockAfterFailures(1000000), kLongestBlockMs);
}

// A password over the size limit is refused as an invalid argument and leaves the failure count
// alone, so it cannot bring on a block.
TEST_F(AuthTest, AbsurdPasswordIsRefusedAndNotCounted) {
    auto t = SignIn("parent@example.com", std::string(kMaxPasswordBytes + 1, 'x'));
    EXPECT_EQ(t.Error(), ErrorCode::InvalidArgument);
    EXPECT_NE(t.Exception().find("too long"), std::string::npos);
    EXPECT_EQ(StoredAccount().failedSignIns, 0);
    // The limit itself is still allowed: a password of exactly that many bytes is checked like any
    // other and is simply wrong.
    EXPECT_EQ(SignIn("parent@example.com", std::string(kMaxPasswordBytes, 'x')).Error(), ErrorCode::WrongPassword);
}

TEST_F(AuthTest, CurrentUserIsKeptAcrossARestart) {
    ASSERT_TRUE(SignIn("parent@example.com", kPassword).IsCompleted());
    // The fixture's own handles go before DestroyAll so that nothing here keeps the old instance,
    // and Drain runs what was still queued for the main thread. Only then does the next App start
    // from the saved file alone.
    auth_ = Auth();
    app_.reset();
    App::DestroyAll();
    MainThread::Drain();

    // The next run of the app: the instance knows its user before any call.
    auto restarted = App::Create(Options(), "Secondary", TestBackend());
    auto user = restarted->GetAuth().CurrentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->UserId, uid_);
    // Knowing the user's name is not enough: the query shows that the store still accepts the
    // saved session.
    auto q = Await(restarted->GetDatabase().Collection("ChildInfo").WhereEqualTo("ParentId", uid_).GetSnapshotAsync());
    EXPECT_TRUE(q.IsCompleted()) << q.Exception();

    // Another instance name has its own sign-in.
    EXPECT_FALSE(App::Create(Options(), "Elsewhere", TestBackend())->GetAuth().CurrentUser());

    // The file may name the user but must not contain the password.
    const std::string saved = ReadFile(SessionFile(DataDir(), "Secondary"));
    EXPECT_NE(saved.find(uid_), std::string::npos);
    EXPECT_EQ(saved.find(kPassword), std::string::npos);
}

TEST_F(AuthTest, SignOutIsKeptAcrossARestart) {
    ASSERT_TRUE(SignIn("parent@example.com", kPassword).IsCompleted());
    // Nothing is awaited: the user is gone as soon as the call returns, and the restart shows that
    // the saved sign-in went too.
    auth_.SignOut();
    EXPECT_FALSE(auth_.CurrentUser());
    auth_ = Auth();
    app_.reset();
    App::DestroyAll();
    MainThread::Drain();
    EXPECT_FALSE(App::Create(Options(), "Secondary", TestBackend())->GetAuth().CurrentUser());
}

TEST_F(AuthTest, PasswordResetEndsTheSignIn) {
    ASSERT_TRUE(SignIn("parent@example.com", kPassword).IsCompleted());
    OpenPortal()->ResetPassword("parent@example.com", Secret("a brand new password"));
    // The app does not hear about the reset by itself. Its next call is refused, and that refusal
    // also clears the current user, as the check after it shows.
    auto q = Await(app_->GetDatabase().Collection("ChildInfo").WhereEqualTo("ParentId", uid_).GetSnapshotAsync());
    EXPECT_EQ(q.Error(), ErrorCode::Unauthenticated);
    EXPECT_FALSE(auth_.CurrentUser());
    EXPECT_EQ(SignIn("parent@example.com", kPassword).Error(), ErrorCode::WrongPassword);
    EXPECT_TRUE(SignIn("parent@example.com", "a brand new password").IsCompleted());
}

// The session is checked inside the write's own transaction: a write under a session ended a moment
// before by another connection is refused, whether its document exists or not, and changes nothing.
TEST_F(AuthTest, AWriteUnderAnEndedSessionIsRefusedAndChangesNothing) {
    ASSERT_TRUE(SignIn("parent@example.com", kPassword).IsCompleted());
    // A second app with its own session for the same parent; the reset below ends both sessions.
    auto other = App::Create(Options(), "Other", TestBackend());
    ASSERT_TRUE(Await(other->GetAuth().SignInWithEmailAndPasswordAsync("parent@example.com", kPassword)).IsCompleted());
    auto doc = app_->GetDatabase().Collection("AppProgress").Document("kept");
    // Written while the session is still good, so there is an existing document whose value can be
    // compared afterwards.
    ASSERT_TRUE(Await(doc.SetAsync({{"ParentId", uid_}, {"v", 1}}, SetOptions::MergeAll)).IsCompleted());
    OpenPortal()->ResetPassword("parent@example.com", Secret("a brand new password"));

    EXPECT_EQ(Await(doc.SetAsync({{"v", 2}}, SetOptions::MergeAll)).Error(), ErrorCode::Unauthenticated);
    // The new document is tried through the other app, whose own session has not been refused yet,
    // so this answer does not hang on the first app having been signed out.
    auto fresh = other->GetDatabase().Collection("AppProgress").Document("fresh");
    EXPECT_EQ(Await(fresh.SetAsync({{"ParentId", uid_}, {"v", 2}}, SetOptions::MergeAll)).Error(),
              ErrorCode::Unauthenticated);
    auto docs = OpenPortal()->Documents("AppProgress", "parent@example.com");
    // One document with v still 1 shows both halves: the existing one was not changed and the
    // fresh one was not created.
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].fields, (ValueMap{{"ParentId", uid_}, {"v", 1}}));
}

TEST_F(AuthTest, ForgedSessionFileSignsNobodyIn) {
    const auto file = SessionFile(DataDir(), "Forged");
    // The user and the project are real; only the token is one the store never gave out. The file
    // has to be in place before the App is created, because that is when it is read.
    WriteFile(file, R"({"UserId": ")" + uid_ + R"(", "Email": "x", "Token": "00ff", "ProjectId": ")" + kProject + R"("})");
    auto forged = App::Create(Options(), "Forged", TestBackend());
    // The store is asked at start-up, so nobody looks signed in for even a moment.
    EXPECT_FALSE(forged->GetAuth().CurrentUser());
    // The refused file is deleted, so the next start does not try it again.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(Log::Count(LogLevel::Info, "Cloud app \"Forged\": the saved sign-in has ended", true), 1);
    auto q = Await(forged->GetDatabase().Collection("ChildInfo").WhereEqualTo("ParentId", uid_).GetSnapshotAsync());
    EXPECT_EQ(q.Error(), ErrorCode::Unauthenticated);
}

TEST_F(AuthTest, ASessionEndedBetweenRunsIsSignedOutAtStartUpAndABrokenFileIsSaid) {
    ASSERT_TRUE(SignIn("parent@example.com", kPassword).IsCompleted());
    auth_ = Auth();
    app_.reset();
    App::DestroyAll();
    MainThread::Drain();
    // The parent portal resets the password while the app is not running.
    OpenPortal()->ResetPassword("parent@example.com", Secret("a brand new password"));
    EXPECT_FALSE(App::Create(Options(), "Secondary", TestBackend())->GetAuth().CurrentUser());
    EXPECT_EQ(Log::Count(LogLevel::Info, "Cloud app \"Secondary\": the saved sign-in has ended", true), 1);

    // JSON cut off in the middle: nobody is signed in, and the log gets a warning, unlike the
    // plain notice for a session that has merely ended.
    WriteFile(SessionFile(DataDir(), "Broken"), "{\"UserId\": ");
    EXPECT_FALSE(App::Create(Options(), "Broken", TestBackend())->GetAuth().CurrentUser());
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Cloud: the saved sign-in ", true), 1);
}

// Real accounts hash with argon2id at libsodium's interactive limits, and nothing keeps the password.
TEST_F(CloudTest, PasswordsAreStoredOnlyAsInteractiveArgon2idHashes) {
    // A phrase this distinctive will not turn up in the files or the log by chance, so finding it
    // would mean that it was written there.
    const std::string password = "Plaintext-Never-Stored-91";
    Account a = OpenPortal(HashCost::Interactive)->CreateParent("hash@example.com", Secret(password));
    // The start of the hash names its cost: m is in KiB, so 65536 is 64 MiB, with two passes and
    // one lane.
    EXPECT_EQ(a.passwordHash.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << a.passwordHash;

    // Signing in as well as registering makes the search below cover what a sign-in writes, such
    // as the session file.
    auto app = App::Create(Options(), "Secondary", MakeEmbeddedBackend({StoreFile(), HashCost::Interactive, {}}));
    ASSERT_TRUE(Await(app->GetAuth().SignInWithEmailAndPasswordAsync("hash@example.com", password)).IsCompleted());
    // The apps are shut down before the files are read, so that their last writes are among what
    // is searched.
    App::DestroyAll();
    MainThread::Drain();

    for (const auto& file : std::filesystem::recursive_directory_iterator(root_)) {
        if (!file.is_regular_file()) continue;
        EXPECT_EQ(ReadFile(file.path()).find(password), std::string::npos) << file.path();
    }
    for (const auto& e : Log::Entries()) EXPECT_EQ(e.text.find(password), std::string::npos) << e.text;
}

// A hash made at another cost is brought to the service's cost at the next good sign-in.
TEST_F(CloudTest, WeakerHashIsUpgradedAtSignIn) {
    CreateParent("old@example.com");  // test-only cost
    auto app = App::Create(Options(), "Secondary", MakeEmbeddedBackend({StoreFile(), HashCost::Interactive, {}}));
    // The plain password is at hand only during a sign-in, so this is the moment when a new hash
    // can be made.
    ASSERT_TRUE(Await(app->GetAuth().SignInWithEmailAndPasswordAsync("old@example.com", kPassword)).IsCompleted());
    EXPECT_FALSE(NeedsRehash(OpenPortal()->Parent("old@example.com").passwordHash, HashCost::Interactive));
}

// A store that keeps hashes to itself hands out only a hash's settings: hashing the right password
// with them gives the stored hash exactly, anything else never does.
TEST(PasswordHash, SettingsRemakeTheStoredHashOnlyFromTheRightPassword) {
    for (HashCost cost : {HashCost::TestOnly, HashCost::Interactive}) {
        const std::string stored = HashPassword("the right password", cost);
        const std::string settings = HashSettings(stored);
        // The settings have to be the exact beginning of the stored hash, since the remade hash is
        // compared with the whole string.
        ASSERT_EQ(stored.rfind(settings, 0), 0u);
        EXPECT_LT(settings.size() + 20, stored.size()) << "the hash itself is not in the settings";
        EXPECT_EQ(HashWithSettings(settings, "the right password"), stored);
        EXPECT_NE(HashWithSettings(settings, "the wrong password"), stored);
    }
    const std::string good = HashSettings(HashPassword("pw", HashCost::TestOnly));
    // Each entry breaks one rule: nothing at all, a lone dollar sign, argon2i in place of
    // argon2id, the closing dollar sign missing, a salt four characters short, two lanes in place
    // of one, and a memory size that does not fit in 32 bits. All of them must give an empty
    // result and neither a hash nor an exception.
    for (const std::string& bad : {std::string(), std::string("$"), std::string("$argon2i$v=19$m=8,t=1,p=1$AAAAAAAAAAAAAAAAAAAAAA$"),
                                   good.substr(0, good.size() - 1), good.substr(0, good.size() - 5) + "$",
                                   std::string("$argon2id$v=19$m=8,t=1,p=2$AAAAAAAAAAAAAAAAAAAAAA$"),
                                   std::string("$argon2id$v=19$m=99999999999,t=1,p=1$AAAAAAAAAAAAAAAAAAAAAA$")}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(HashWithSettings(bad, "pw"), "");
    }
    EXPECT_EQ(HashSettings("no dollar"), "");
}

namespace {

// A store that lets other sign-ins fail in full while one attempt is between its first read of the
// account and its write transaction (where the slow password hashing runs).
class InterleavingStore : public DocumentStore {
public:
    // Owns the real store and passes each call on to it; the callback runs once, within the first
    // lookup by email.
    InterleavingStore(std::unique_ptr<DocumentStore> inner, std::function<void()> between)
        : inner_(std::move(inner)), between_(std::move(between)) {}
    void BeginWrite() override { inner_->BeginWrite(); }
    void Commit() override { inner_->Commit(); }
    void Rollback() noexcept override { inner_->Rollback(); }
    std::optional<std::string> GetMeta(const std::string& k) override { return inner_->GetMeta(k); }
    void PutMeta(const std::string& k, const std::string& v) override { inner_->PutMeta(k, v); }
    std::optional<ValueMap> GetDocument(const std::string& c, const std::string& id) override {
        return inner_->GetDocument(c, id);
    }
    void PutDocument(const std::string& c, const std::string& id, const std::string& o, const ValueMap& f) override {
        inner_->PutDocument(c, id, o, f);
    }
    void PutDocumentOnce(const std::string& w, const std::string& c, const std::string& id, const std::string& o,
                         const ValueMap& f) override {
        inner_->PutDocumentOnce(w, c, id, o, f);
    }
    void ActFor(const std::string& d) override { inner_->ActFor(d); }
    std::vector<StoredDocument> Query(const std::string& c, const std::optional<std::string>& o,
                                      const std::vector<FieldFilter>& f) override {
        return inner_->Query(c, o, f);
    }
    std::optional<Account> FindAccountByEmail(const std::string& e) override {
        auto found = inner_->FindAccountByEmail(e);
        // The account was read before the callback runs, so the caller goes on with a copy that is
        // already out of date. The exchange empties the callback before calling it, so a later
        // lookup does not set it off again.
        if (between_) std::exchange(between_, nullptr)();
        return found;
    }
    std::optional<Account> FindAccountById(const std::string& id) override { return inner_->FindAccountById(id); }
    std::vector<Account> ListAccounts() override { return inner_->ListAccounts(); }
    void PutAccount(const Account& a) override { inner_->PutAccount(a); }
    void PutSession(const std::string& d, const std::string& u, std::int64_t ms) override { inner_->PutSession(d, u, ms); }
    std::optional<std::string> FindSession(const std::string& d) override { return inner_->FindSession(d); }
    void DeleteSession(const std::string& d) override { inner_->DeleteSession(d); }
    void DeleteSessionsOf(const std::string& u) override { inner_->DeleteSessionsOf(u); }

private:
    std::unique_ptr<DocumentStore> inner_;
    std::function<void()> between_;
};

}  // namespace

TEST_F(AuthTest, SignInsInFlightCannotSlipPastTheBlockOrUndoItsCount) {
    // All the services share this clock, which the test never moves, so a block once started
    // cannot run out halfway.
    ServiceConfig config{HashCost::TestOnly, [this] { return now_.load(); }};
    // Has its own connection to the same store file, so its failures reach the other services only
    // through what is stored.
    CloudService other(std::make_unique<SqliteStore>(StoreFile()), Options(), config);
    auto wrongAttemptsInFlight = [&](int n) {
        // Takes n by value, since the outer call has returned by the time this runs; the service
        // is held by reference and must outlive the store that calls it. The errors are swallowed
        // because each attempt is meant to fail.
        return [&other, n] {
            for (int i = 0; i < n; ++i) {
                try {
                    other.SignIn("parent@example.com", Secret("not the password"));
                } catch (const CloudError&) {
                }
            }
        };
    };

    // Eleven wrong attempts finish while the right one hashes: they block the account, so it waits too.
    CloudService right(std::make_unique<InterleavingStore>(std::make_unique<SqliteStore>(StoreFile()),
                                                           wrongAttemptsInFlight(11)),
                       Options(), config);
    // This sign-in first reads an account without failures, then eleven attempts fail while it is
    // under way. It is refused only if the block is looked at again after hashing and not judged
    // from that first read.
    try {
        right.SignIn("parent@example.com", Secret(kPassword));
        ADD_FAILURE() << "signed in through a block";
    } catch (const CloudError& e) {
        EXPECT_EQ(e.code(), ErrorCode::TooManyRequests) << e.what();
    }
    EXPECT_EQ(StoredAccount().failedSignIns, kFreeFailedSignIns + 1);  // attempts made during the block do not count

    // A good sign-in forgives only the failures it read: a wrong one that lands while it hashes still counts.
    CreateParent("second@example.com");
    // A second parent is used because the first one is blocked by now.
    CloudService second(std::make_unique<SqliteStore>(StoreFile()), Options(), config);
    CloudService late(std::make_unique<InterleavingStore>(std::make_unique<SqliteStore>(StoreFile()), [&] {
                          EXPECT_THROW(second.SignIn("second@example.com", Secret("not the password")), CloudError);
                      }),
                      Options(), config);
    // The account was read with 0 failures and one more landed before the write. The success takes
    // away only those 0, which leaves 1; setting the count to zero would wipe out a failure it
    // never saw.
    EXPECT_NO_THROW(late.SignIn("second@example.com", Secret(kPassword)));
    EXPECT_EQ(OpenPortal()->Parent("second@example.com").failedSignIns, 1);
}
