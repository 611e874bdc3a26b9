// The login screen of the content (scenes/Login.json) against the embedded store: validation and
// failure messages, app registration, the child rows, choosing a child and the start-up check.
#include <gtest/gtest.h>

#include <algorithm>

#include "accounts/child_box.h"
#include "accounts_fixture.h"
#include "platform/cloud/document_store.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"

using namespace arbook;
using namespace arbook::testing;
using cloud::ValueMap;

namespace {

// The text expected for an email that no account has. Two tests compare against it, so the wording
// must match the screen's exactly.
constexpr const char* kLocated =
    "We were unable to locate the account, please verify your information or create your account in the parent portal.";

// Drives the real login scene through its object ids. The helpers look objects up anew on each
// call, because loading a scene replaces them; a Ref kept across a load would point at the old
// screen.
class LoginTest : public AccountsTest {
protected:
    void SetUp() override {
        AccountsTest::SetUp();
        Secondary();
    }

    // Loads the screen and lets its start-up work finish. Tests that check the state before the
    // first frame load the scene themselves instead. A failed ASSERT in here leaves only this
    // helper, and the test goes on.
    static void LoadLogin() {
        ASSERT_TRUE(Engine::Get().LoadSceneNow("Login"));
        Settle();
    }
    static Ref<GameObject> Obj(const std::string& id) { return Engine::Get().FindById(id); }
    static void Type(const std::string& id, const std::string& text) {
        Obj(id)->GetComponent<InputField>()->SetText(text);
    }
    // Fills both fields, clicks the button and waits for the outcome, so callers see the state
    // after the sign-in and whatever it started. To look at the moment in between, call
    // LoginParent directly without settling.
    static void SignInOnScreen(const std::string& email, const std::string& password = kParentPassword) {
        Type("emailField", email);
        Type("passwordField", password);
        ASSERT_TRUE(Obj("loginButton")->GetComponent<Button>()->Click());
        Settle();
    }
    static bool Shown(const std::string& id) { return Obj(id)->activeSelf(); }
    static std::string ErrorText() { return Obj("errorMessage")->GetComponent<Text>()->text; }

    // Rows are numbered from 0 and have the ids "child0" to "child4"; the label of row 0 is
    // "child0Label".
    static Ref<GameObject> Row(int i) { return Obj("child" + std::to_string(i)); }
    static std::string Label(int i) { return Obj("child" + std::to_string(i) + "Label")->GetComponent<Text>()->text; }
    static Color RowColor(int i) { return Row(i)->GetComponent<Image>()->color; }
    // Counts the visible ones of the five rows; each activeSelf adds 0 or 1.
    static int ShownRows() {
        int n = 0;
        for (int i = 0; i < 5; ++i) n += Row(i)->activeSelf();
        return n;
    }
    static bool Press(int row) { return Row(row)->GetComponent<Button>()->Click(); }

    // Children of a new parent, in the order the child query returns them (by document id).
    std::vector<std::string> ParentWithChildren(const std::string& email, int count) {
        CreateParent(email);
        std::vector<std::pair<std::string, std::string>> made;
        for (int i = 0; i < count; ++i) {
            std::string nick = "Kid";
            nick += std::to_string(i);
            // The id comes first in the pair, so the sort below orders by document id and the
            // nickname follows along. Creation order would not do: "Kid0" can end up in any row.
            made.emplace_back(AddChild(email, nick), nick);
        }
        std::sort(made.begin(), made.end());
        std::vector<std::string> ids;
        for (auto& [id, nick] : made) {
            ids.push_back(id);
            // Lets a test find the nickname expected in row i as nicks_[ids[i]].
            nicks_[id] = nick;
        }
        return ids;
    }
    // Nickname by child document id. It is only added to, so it also holds the children of parents
    // made earlier in the same test.
    std::map<std::string, std::string> nicks_;
};

}  // namespace

// Checks both sides of the start-up check: the blocker covers the screen right after the load, and
// one frame is enough to lift it when there is no session to restore.
TEST_F(LoginTest, NobodySignedInEndsTheStartUpCheckAtOnce) {
    // Loaded without settling, since LoadLogin would run past the moment when the blocker is still
    // up.
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Login"));
    EXPECT_TRUE(Shown("loginBlocker"));
    Frames(1);
    EXPECT_TRUE(ParentData::loginDone);
    EXPECT_FALSE(Shown("loginBlocker"));
    EXPECT_TRUE(Shown("loginButton"));
    EXPECT_FALSE(Shown("childSelectButton"));
    EXPECT_TRUE(Shown("loginPanel"));
    EXPECT_EQ(cloud::App::GetInstance("Secondary"), Secondary());
}

// A session can end on the store's side while the screen still shows a signed-in parent. The next
// query then has to clear the parent and bring back the sign-in form, not leave an empty child
// panel.
TEST_F(LoginTest, ASessionEndedByTheStoreLeadsBackToTheSignIn) {
    ParentWithChildren("parent@example.com", 1);
    LoadLogin();
    SignInOnScreen("parent@example.com");
    ASSERT_TRUE(ParentData::parent);
    ASSERT_TRUE(Shown("childSelectButton"));
    // The parent portal resets the password while the screen is up; the next child query finds it out.
    portal_->ResetPassword("parent@example.com", cloud::Secret("a brand new password"));
    // Starts the child query by hand; the password reset alone changes nothing on the screen until
    // a call reaches the store.
    LoginManager::instance->RetrieveChildrenNicknames();
    Settle();
    EXPECT_FALSE(ParentData::parent);
    EXPECT_TRUE(Shown("loginButton"));
    EXPECT_FALSE(Shown("childSelectButton"));
    EXPECT_TRUE(Shown("loginPanel"));
    // The blocker must be down as well, or the parent could not use the form that has come back.
    EXPECT_FALSE(Shown("loginBlocker"));
    EXPECT_EQ(Log::Count(LogLevel::Info, "The parent sign-in has ended; sign in again"), 1);
}

// Field checks run before anything is sent and report the first problem only. They apply while
// nobody is signed in; the last part shows that a signed-in parent's texts skip them.
TEST_F(LoginTest, BadFieldsShowAMessageAndSendNothing) {
    CreateParent("parent@example.com");
    LoadLogin();
    struct Case {
        const char* email;
        const char* password;
        const char* message;  // shown at once; nullptr: sent to the sign-in service
    };
    // An email passes with a dot or an "@", so "parent.example" and "a@b" both get as far as the
    // password check. Seven characters are too few and eight enough; "ééééééé" is 7 characters but
    // 14 bytes in UTF-8, so a byte count would let it through.
    const Case cases[] = {
        {"", "a long password", "Please enter a valid email."},
        {"parentexample", "a long password", "Please verify your email address"},
        {"parent.example", "1234567", "Please enter a password that is at least 8 characters."},  // a dot passes
        {"a@b", "", "Please enter a password that is at least 8 characters."},
        {"a@b", "ééééééé", "Please enter a password that is at least 8 characters."},  // characters, not bytes
        {"nobody@example.com", "12345678", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email + std::string(" / ") + c.password);
        Log::Clear();
        Type("emailField", c.email);
        Type("passwordField", c.password);
        // Called directly and not through SignInOnScreen, so that the checks below see the state
        // before any answer from the service.
        LoginManager::instance->LoginParent();
        EXPECT_EQ(Log::Count(LogLevel::Info, "login started"), 1);
        // "login started" is logged for every attempt, "before submit" only once the fields have
        // passed. Together they tell a refused attempt from a sent one.
        EXPECT_EQ(Log::Count(LogLevel::Info, "before submit"), c.message ? 0 : 1);
        if (c.message) {
            EXPECT_EQ(AccountCloudCalls::Pending(), 0) << "nothing was sent";
            EXPECT_TRUE(Shown("errorMessage"));
            EXPECT_EQ(ErrorText(), c.message);
        } else {
            EXPECT_FALSE(Shown("errorMessage")) << "hidden while the sign-in runs";
        }
        Settle();
        EXPECT_EQ(Obj("emailField")->GetComponent<InputField>()->text(), c.email) << "the fields keep their texts";
    }
    // Left by the last case, the only one that was sent: its account does not exist, so the
    // service's answer filled the message after Settle.
    EXPECT_EQ(ErrorText(), kLocated);

    // With a parent signed in, the texts go to the service unchecked, empty ones too.
    SignInOnScreen("parent@example.com");
    ASSERT_TRUE(ParentData::parent);
    Log::Clear();
    // Two empty texts would fail the first field check. Here they are submitted, the service
    // refuses them, and that failure shows no message.
    SignInOnScreen("", "");
    EXPECT_EQ(Log::Count(LogLevel::Info, "before submit"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Info, "faulted"), 1);
    EXPECT_FALSE(Shown("errorMessage"));
}

// Follows each way a sign-in can fail to what the parent sees: known failures show a text, a
// cancelled attempt shows none, and in no case is a parent set.
TEST_F(LoginTest, SignInFailuresShowTheServicesTwoMessagesTheBlockAndNothingElse) {
    CreateParent("parent@example.com");
    LoadLogin();
    struct Case {
        const char* email;
        const char* password;
        bool cancel;
        const char* message;  // nullptr: nothing shown
    };
    // The order matters, because the cases share one store and wrong passwords for the same
    // account add up. Moving or removing a wrong-password case changes which later one meets the
    // block.
    const Case cases[] = {
        {"nobody@example.com", kParentPassword, false, kLocated},
        {"parent@example.com", "a wrong password", false, "The password is incorrect."},
        {"parent@example.com", kParentPassword, true, nullptr},
        {"parent@example.com", "a wrong password", false, "The password is incorrect."},
        // The third starts a block, which has its own text; the right password waits it out too.
        {"parent@example.com", "a wrong password", false, "Too many attempts. Try again in 1 s."},
        {"parent@example.com", kParentPassword, false, "Too many attempts. Try again in 1 s."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.email) + " / " + c.password);
        Log::Clear();
        // The fault must be set before the click, as it is spent on the next call to the store.
        if (c.cancel) faults_->InjectNext(1, cloud::FaultKind::Cancel);
        SignInOnScreen(c.email, c.password);
        EXPECT_EQ(Log::Count(LogLevel::Info, "submitted"), 1);
        // A cancelled attempt logs "cancelled" and not "faulted"; each attempt logs exactly one of
        // the two.
        EXPECT_EQ(Log::Count(LogLevel::Info, "cancelled"), c.cancel ? 1 : 0);
        EXPECT_EQ(Log::Count(LogLevel::Info, "faulted"), c.cancel ? 0 : 1);
        EXPECT_EQ(Shown("errorMessage"), c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(ErrorText(), c.message);
        }
        EXPECT_FALSE(ParentData::parent);
    }
    // The last case left the message showing. It is hidden first, so that the check below proves
    // that LoginFailed does not show it for an error outside the known ones.
    Obj("errorMessage")->SetActive(false);
    LoginManager::instance->LoginFailed("unavailable: the store is busy");
    EXPECT_FALSE(Shown("errorMessage"));
}

// Five rows face a list of any length: spare rows are hidden, surplus children get no row but stay
// in the account store, and documents without a nickname are skipped.
TEST_F(LoginTest, TheChildRowsShowTheListedChildrenAndHideTheRest) {
    struct Case {
        int children;
        bool withoutNick;  // one more "ChildInfo" document without "ChildNick"
        int shown;
    };
    // The first case stores 4 documents, of which 3 have a nickname and fill 3 rows. The second
    // stores 7 children for 5 rows, so 2 are known to the account but cannot be seen.
    const Case cases[] = {{3, true, 3}, {7, false, 5}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children);
        const std::string email = "parent" + std::to_string(n++) + "@example.com";
        auto ids = ParentWithChildren(email, c.children);
        if (c.withoutNick) {
            const std::string uid = portal_->Parent(email).userId;
            cloud::InWriteTransaction(portal_->Store(), [&] {
                // The id made of "z" is meant to sort behind the generated ones, so that ids[i]
                // still belongs to row i.
                portal_->Store().PutDocument("ChildInfo", "zzzzzzzzzzzzzzzzzzzzzzzz", uid, {{"ParentId", uid}});
            });
        }
        Restart(false);
        // Without this, the second case would start with the first parent's child remembered, and
        // the first-sign-in checks below would not hold.
        Prefs::DeleteAll();
        Log::Clear();
        LoadLogin();
        SignInOnScreen(email);

        EXPECT_EQ(ShownRows(), c.shown);
        for (int i = 0; i < c.shown; ++i) EXPECT_EQ(Label(i), nicks_[ids[i]]) << i;
        // The list keeps all 7 children of the second case although only 5 rows exist, so its size
        // must not be used as a row count.
        EXPECT_EQ(ParentData::children.size(), static_cast<std::size_t>(c.children)) << "the child without a nickname is not listed";
        EXPECT_EQ(Log::Count(LogLevel::Info, "Adding child"), c.shown);
        // The warning counts documents, not listed children: 3 + 1 = 4 in the first case and 7 + 0
        // = 7 in the second.
        EXPECT_EQ(Log::Count(LogLevel::Warning, std::to_string(c.children + c.withoutNick) + " child documents"), 1);
        EXPECT_FALSE(Shown("loginPanel"));
        EXPECT_TRUE(Shown("childPanel"));
        EXPECT_FALSE(Shown("loginButton"));
        EXPECT_TRUE(Shown("childSelectButton"));

        // First sign-in: the first child becomes the remembered one and selects itself.
        EXPECT_EQ(Prefs::GetString("LastSelectedChild"), ids[0]);
        EXPECT_EQ(ParentData::childDocumentId, ids[0]);
        EXPECT_EQ(RowColor(0), ChildBox::kSelectedColor);
        for (int i = 1; i < c.shown; ++i) EXPECT_EQ(RowColor(i), ChildBox::kBaseColor) << i;
        EXPECT_TRUE(ParentData::ProgressLoaded());
        EXPECT_FALSE(Shown("loadingBlocker"));
        EXPECT_TRUE(ParentData::loginDone);
    }
}

// Registering must add this app to the parent's "Apps" document without losing other books, and
// must write nothing when the entry is there already.
TEST_F(LoginTest, SigningInRegistersTheAppOnlyWhereItIsMissing) {
    struct Case {
        std::optional<ValueMap> stored;  // the parent's "Apps" document before the sign-in
        bool written;
    };
    // No document, a document without this app, and one that already has it. Only the first two
    // need a write.
    const Case cases[] = {
        {std::nullopt, true},
        {ValueMap{{"OtherBook", "owned"}}, true},
        {ValueMap{{kAppName, "owned"}, {"OtherBook", "owned"}}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string email = "apps" + std::to_string(n++) + "@example.com";
        SCOPED_TRACE(email);
        const std::string uid = CreateParent(email);
        if (c.stored) {
            ValueMap doc = *c.stored;
            doc["ParentId"] = uid;
            cloud::InWriteTransaction(portal_->Store(), [&] { portal_->Store().PutDocument("Apps", "apps", uid, doc); });
        }
        Restart(false);
        LoadLogin();
        // The planted fault doubles as a detector: a write uses it up and leaves 0, while a
        // sign-in that writes nothing leaves the 1 for the check below.
        faults_->InjectNext(1, cloud::FaultKind::Fault, cloud::FaultScope::Writes);  // spoils a write, if one is made
        SignInOnScreen(email);
        EXPECT_EQ(faults_->Remaining(), c.written ? 0 : 1);
        faults_->Clear();
        if (c.written) {  // once more, now for real
            // The first attempt's write was spoiled, so nothing was registered. A fresh run signs
            // in again and finds the entry still missing.
            Restart(false);
            LoadLogin();
            SignInOnScreen(email);
        }
        auto docs = Docs("Apps", email);
        ASSERT_EQ(docs.size(), 1u);
        // The expected document is the stored one plus the parent's id and this app. For the
        // second case that is "OtherBook", "ParentId" and the app's name; the entry is merged, not
        // put in place of the rest.
        ValueMap want = c.stored.value_or(ValueMap{});
        want["ParentId"] = uid;
        want[kAppName] = "owned";
        EXPECT_EQ(docs[0].fields, want);
    }
}

// At start-up a signed-in parent triggers two progress loads for the same child. Each prepares its
// own new document, so the test pins down which one the later saves use.
TEST_F(LoginTest, TheRememberedChildSelectsItselfAtStartUpAndTheLastOfTwoLoadsStays) {
    auto ids = ParentWithChildren("parent@example.com", 3);
    SignInBefore("parent@example.com");
    // Set before the restart, as an earlier run would have left it. The middle child is taken so
    // that falling back to the first row would be noticed.
    Prefs::SetString("LastSelectedChild", ids[1]);
    // With true the earlier sign-in outlives the restart, so no form is filled in here; the
    // sign-in tests pass false.
    Restart(true);
    LoadLogin();

    EXPECT_EQ(ParentData::childDocumentId, ids[1]);
    EXPECT_EQ(LoginManager::instance->selectedChild, Row(1));
    EXPECT_EQ(RowColor(1), ChildBox::kSelectedColor);
    EXPECT_EQ(RowColor(0), ChildBox::kBaseColor);
    EXPECT_EQ(RowColor(2), ChildBox::kBaseColor);
    EXPECT_TRUE(LoginManager::instance->switchingChild);
    EXPECT_FALSE(Shown("loadingBlocker"));
    EXPECT_FALSE(Shown("loginBlocker"));
    EXPECT_TRUE(ParentData::loginDone);

    // Two loads of the same child ran: the selection's and the list's. The store holds the last one's.
    EXPECT_EQ(Log::Count(LogLevel::Info, "Progress of child " + ids[1] + " loaded"), 2);
    std::vector<std::string> prepared;
    // The rfind at position 0 tests for the prefix. The prefix is 38 characters long, so
    // substr(38) leaves just the document id; change both together.
    for (const auto& e : Log::Entries())
        if (e.text.rfind("New AppExpProgress document prepared: ", 0) == 0) prepared.push_back(e.text.substr(38));
    ASSERT_EQ(prepared.size(), 2u);
    EXPECT_NE(prepared[0], prepared[1]);
    // The reference must follow the load that ended last. If it stayed with the first, the data
    // and the document it is saved to would come from different loads.
    EXPECT_EQ(ParentData::childAppProgressRef.Id(), prepared[1]);

    ParentData::UpdateExperimentProgress("Safari", "1");
    Settle();
    auto docs = Docs("AppExpProgress", "parent@example.com");
    // Preparing two documents must not store two: only the one in use is written, on the first
    // save.
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].id, prepared[1]);
}

// When the remembered id matches no row, nothing is chosen in its place. The start-up check still
// has to finish, or the blocker would stay over the screen.
TEST_F(LoginTest, ARememberedChildThatIsNoLongerListedSelectsNothing) {
    ParentWithChildren("parent@example.com", 2);
    SignInBefore("parent@example.com");
    Prefs::SetString("LastSelectedChild", "gone");
    Restart(true);
    LoadLogin();
    EXPECT_EQ(ShownRows(), 2);
    EXPECT_EQ(RowColor(0), ChildBox::kBaseColor);
    EXPECT_EQ(RowColor(1), ChildBox::kBaseColor);
    // The stale id is kept as it is, unlike at a first sign-in, where an absent one is filled with
    // the first child's.
    EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "gone");
    EXPECT_EQ(ParentData::childDocumentId, "");
    EXPECT_EQ(Log::Count(LogLevel::Warning, "No overall progress to load: no child is chosen"), 1);
    EXPECT_FALSE(ParentData::ProgressLoaded());
    EXPECT_TRUE(ParentData::loginDone);
    EXPECT_FALSE(Shown("loginBlocker"));
}

// Follows a switch from row to row: colours, remembered child and document id change at once,
// while the progress is gone until the reload ends. The loading cover marks that gap.
TEST_F(LoginTest, ChoosingAnotherChildReloadsItsProgressBehindTheLoadingCover) {
    auto ids = ParentWithChildren("parent@example.com", 3);
    LoadLogin();
    SignInOnScreen("parent@example.com");
    ASSERT_EQ(ParentData::childDocumentId, ids[0]);

    ASSERT_TRUE(Press(1));
    // Checked before Settle, while the load is still running; this is the only moment when the
    // cover can be seen up.
    EXPECT_TRUE(Shown("loadingBlocker"));
    EXPECT_FALSE(ParentData::ProgressLoaded());
    EXPECT_EQ(RowColor(0), ChildBox::kBaseColor);
    EXPECT_EQ(RowColor(1), ChildBox::kSelectedColor);
    EXPECT_EQ(Prefs::GetString("LastSelectedChild"), ids[1]);
    EXPECT_EQ(ParentData::childDocumentId, ids[1]);
    Settle();
    EXPECT_FALSE(Shown("loadingBlocker"));
    EXPECT_TRUE(ParentData::ProgressLoaded());
    // Shows that the reloaded progress belongs to the new child and is not the old child's data
    // left in place.
    EXPECT_EQ(ParentData::childProgress->at("ChildId"), cloud::Value(ids[1]));

    // The row that is already chosen does nothing.
    Log::Clear();
    // The click itself is accepted and returns true, but it must not clear the progress or start a
    // load. The empty log further down confirms it.
    ASSERT_TRUE(Press(1));
    EXPECT_EQ(ProgressManager::LoadsInFlight(), 0);
    EXPECT_FALSE(Shown("loadingBlocker"));
    Settle();
    EXPECT_TRUE(Log::Entries().empty());

    // A failed overall query ends the reload: the step progress stays unloaded and the cover stays.
    faults_->InjectNext(1, cloud::FaultKind::Fault, cloud::FaultScope::Queries);
    ASSERT_TRUE(Press(2));
    Settle();
    EXPECT_TRUE(Shown("loadingBlocker"));
    EXPECT_FALSE(ParentData::expProgressData);
    // Data of the child chosen before must not remain here, since the document id already names
    // the new child and a save would mix the two.
    EXPECT_FALSE(ParentData::childAppProgress);
    EXPECT_EQ(ParentData::childDocumentId, ids[2]);
}

// Takes the screen through three visits: one whose queries fail, one that completes the check, and
// one after it that works from memory alone.
TEST_F(LoginTest, ALaterVisitReusesTheSecondaryInstanceAndShowsTheKnownChildren) {
    auto ids = ParentWithChildren("parent@example.com", 2);
    // The first visit's child query fails: the start-up check does not finish.
    SignInBefore("parent@example.com");
    faults_->InjectNext(2, cloud::FaultKind::Fault, cloud::FaultScope::Queries);
    LoadLogin();
    EXPECT_FALSE(ParentData::loginDone);
    EXPECT_TRUE(Shown("loginBlocker"));
    // Kept to compare with later visits; another instance would mean another sign-in state and
    // database.
    auto secondary = cloud::App::GetInstance("Secondary");

    // The next visit sets up again, on the same instance, and this time finishes.
    LoadLogin();
    EXPECT_EQ(cloud::App::GetInstance("Secondary"), secondary);
    EXPECT_TRUE(ParentData::loginDone);
    EXPECT_EQ(ParentData::childDocumentId, ids[0]);

    // After the check, a visit makes no cloud calls; its rows come from the account store.
    ASSERT_TRUE(Engine::Get().LoadSceneNow("ExperimentMenu"));
    // Cleared only after leaving the screen, so that the two log checks below speak of the last
    // visit alone.
    Log::Clear();
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Login"));
    Settle();
    EXPECT_FALSE(Log::Contains("child documents"));
    EXPECT_FALSE(Log::Contains("Progress of child"));
    EXPECT_EQ(cloud::App::GetInstance("Secondary"), secondary);
    EXPECT_FALSE(Shown("loginBlocker"));
    EXPECT_TRUE(Shown("childPanel"));
    EXPECT_FALSE(Shown("loginButton"));
    EXPECT_EQ(ShownRows(), 2);
    EXPECT_EQ(Label(1), nicks_[ids[1]]);
    EXPECT_EQ(RowColor(0), ChildBox::kSelectedColor);
    // The rows are new objects after the reload, so the selection has to be attached again to the
    // row of the current child, not carried over from the old screen.
    EXPECT_EQ(LoginManager::instance->selectedChild, Row(0));
    // The rebuilt rows must work as well as show: choosing another child still runs a full reload.
    ASSERT_TRUE(Press(1));
    Settle();
    EXPECT_EQ(ParentData::childDocumentId, ids[1]);
    EXPECT_FALSE(Shown("loadingBlocker"));
}
