/*
 * Runs the admin command in-process over a cloud store and checks its exit code, its two output
 * streams and what it left in the store. A template lays the command runner over a store fixture,
 * which supplies the data directory and backend, so both kinds of store go through the same call.
 * Most tests write with the command and read back through an app signed in as the parent, so
 * command and app must agree on accounts, ids and document fields. That app has to be created
 * under the name "Secondary" before a test can fetch it by that name.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/admin.h"
#include "platform/cloud/cloud_fixture.h"
#include "platform/cloud/postgres_fixture.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

// Runs the admin command over either store's fixture.
template <class Base>
class AdminRunner : public Base {
protected:
    // Standard output and standard error stay apart, so a test can require that a message arrives
    // as an error and a listing as normal output.
    struct Result {
        int code;
        std::string out, err;
    };

    // Runs `arbook admin ARGS...` with `input` as standard input (not a terminal).
    Result Admin(std::vector<std::string> args, const std::string& input = "") {
        // The shared options go in front of the command's own words: {"list-parents"} becomes
        // admin --data D --content C list-parents. The members of Base need this-> because Base
        // depends on the template parameter, and an unqualified name would not be looked up there.
        args.insert(args.begin(),
                    {"admin", "--data", this->DataDir().string(), "--content", (this->root_ / "content").string()});
        std::vector<char*> argv;
        // The pointers refer to the strings' own buffers, so args must not grow or change between
        // here and the end of RunAdmin.
        for (auto& a : args) argv.push_back(a.data());
        std::istringstream in(input);
        std::ostringstream out, err;
        int code = app::RunAdmin(static_cast<int>(argv.size()), argv.data(), app::AdminIo{in, out, err, false});
        return {code, out.str(), err.str()};
    }

};

class AdminTest : public AdminRunner<CloudTest> {
protected:
    // Returns the finished task whether or not the sign-in worked, so callers check IsCompleted()
    // or Error() before they use Result(). The app stays registered as "Secondary", and later
    // queries made through that name run as this parent.
    Task<User> SignIn(const std::string& email, const std::string& password) {
        auto app = App::Create(Options(), "Secondary", TestBackend());
        return Await(app->GetAuth().SignInWithEmailAndPasswordAsync(email, password));
    }
};

// Has no SignIn helper: the one in AdminTest opens its app on TestBackend(), while this store is
// reached through PgBackend().
class AdminOnServerTest : public AdminRunner<PostgresCloudTest> {};

// The same commands against the server store that the settings name (the owner's role), and the app
// signs in with what they made.
TEST_F(AdminOnServerTest, ManagesParentsAndChildrenInTheServerStore) {
    auto made = Admin({"create-parent", "server@example.com"}, "a long password\n");
    ASSERT_EQ(made.code, 0) << made.err;
    auto child = Admin({"add-child", "server@example.com", "Robin"});
    ASSERT_EQ(child.code, 0) << child.err;
    auto list = Admin({"list-children", "server@example.com"});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("Robin"), std::string::npos) << list.out;
    EXPECT_NE(Admin({"list-parents"}).out.find("server@example.com"), std::string::npos);

    // Reading through the app instead of the command shows that the parent can sign in and query
    // the child, not just that the command can list its own writes.
    auto app = App::Create(Options(), "Secondary", PgBackend());
    auto t = Await(app->GetAuth().SignInWithEmailAndPasswordAsync("server@example.com", "a long password"));
    ASSERT_TRUE(t.IsCompleted()) << t.Exception();
    auto kids = Await(app->GetDatabase().Collection("ChildInfo").WhereEqualTo("ParentId", t.Result().UserId).GetSnapshotAsync());
    ASSERT_TRUE(kids.IsCompleted()) << kids.Exception();
    // Must be an ASSERT, since the next line indexes the first document.
    ASSERT_EQ(kids.Result().Count(), 1u);
    EXPECT_EQ(kids.Result().Documents()[0].ToDictionary().at("ChildNick"), Value("Robin"));
}

TEST_F(AdminTest, CreatesAParentWhosePasswordComesFromStandardInput) {
    auto r = Admin({"create-parent", "mum@example.com"}, "a long password\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto t = SignIn("mum@example.com", "a long password");
    ASSERT_TRUE(t.IsCompleted()) << t.Exception();
    // The command prints the new account's id, and it has to be the same id that signing in
    // yields.
    EXPECT_NE(r.out.find(t.Result().UserId), std::string::npos) << r.out;

    // Addresses are compared without regard to case, so this is the same account and the second
    // creation fails with exit code 1.
    auto again = Admin({"create-parent", "MUM@example.com"}, "another password\n");
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
}

TEST_F(AdminTest, RefusesBadAccountsAndPasswordsOnTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        const char* error;  // nullptr: a usage error
    };
    // "short" has five characters, under the minimum of 8, and 2000 characters exceed the maximum
    // of 1024 bytes. A password given as an extra argument is a usage error, because passwords are
    // accepted from standard input alone.
    const Case cases[] = {
        {{"create-parent", "dad@example.com"}, "short\n", "at least 8 characters"},
        {{"create-parent", "dad@example.com"}, "", "no password"},
        {{"create-parent", "dad@example.com"}, std::string(2000, 'p') + "\n", "at most 1024 bytes"},
        {{"create-parent", "not-an-address"}, "a long password\n", "one \"@\""},
        {{"create-parent", "dad @example.com"}, "a long password\n", "no spaces"},
        {{"create-parent", "dad@example.com", "a long password"}, "", nullptr},
        {{"create-parent"}, "", nullptr},
        {{}, "", nullptr},
    };
    for (const auto& c : cases) {
        auto r = Admin(c.args, c.input);
        EXPECT_NE(r.code, 0) << c.input;
        if (c.error) {
            EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        }
    }
    // All the cases share one store, so an account created by a command that also reported failure
    // would show up in this count.
    auto list = Admin({"list-parents"});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("0 parents"), std::string::npos) << list.out;
}

TEST_F(AdminTest, AddsAndListsChildrenThatTheParentCanRead) {
    ASSERT_EQ(Admin({"create-parent", "mum@example.com"}, "a long password\n").code, 0);
    // The second parent, with a child of its own, gives the listing something to leave out:
    // "Other" must not appear under mum.
    ASSERT_EQ(Admin({"create-parent", "dad@example.com"}, "a long password\n").code, 0);
    auto mia = Admin({"add-child", "mum@example.com", "Mia"});
    ASSERT_EQ(mia.code, 0) << mia.err;
    ASSERT_EQ(Admin({"add-child", "mum@example.com", "Léo ✓"}).code, 0);
    ASSERT_EQ(Admin({"add-child", "dad@example.com", "Other"}).code, 0);
    EXPECT_NE(Admin({"add-child", "mum@example.com", ""}).code, 0);
    EXPECT_NE(Admin({"add-child", "nobody@example.com", "Ghost"}).err.find("no parent account"), std::string::npos);

    auto list = Admin({"list-children", "mum@example.com"});
    ASSERT_EQ(list.code, 0) << list.err;
    // The tab before and the newline after pin the name as the whole last column of its row, so a
    // longer name containing "Mia" would not match.
    EXPECT_NE(list.out.find("\tMia\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\tLéo ✓\n"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("Other"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("2 children"), std::string::npos) << list.out;

    auto parents = Admin({"list-parents"});
    EXPECT_NE(parents.out.find("mum@example.com"), std::string::npos);
    EXPECT_NE(parents.out.find("dad@example.com"), std::string::npos);
    EXPECT_NE(parents.out.find("2 parents"), std::string::npos);

    // The app, signed in as the parent, finds exactly these documents.
    auto user = SignIn("mum@example.com", "a long password");
    ASSERT_TRUE(user.IsCompleted()) << user.Exception();
    auto q = Await(App::GetInstance("Secondary")
                       ->GetDatabase()
                       .Collection("ChildInfo")
                       .WhereEqualTo("ParentId", user.Result().UserId)
                       .GetSnapshotAsync());
    ASSERT_EQ(q.Result().Count(), 2u);
    for (const auto& d : q.Result().Documents()) {
        // Exactly two fields, ParentId and ChildNick: an extra one written by the command would
        // fail here.
        EXPECT_EQ(d.ToDictionary().size(), 2u);
        // Passes when the two conditions differ. For Mia's document the id is in the add-child
        // output, giving false against true; for the other child the id is absent, giving true
        // against false. So the printed id belongs to the right child.
        EXPECT_NE(mia.out.find(d.Id()) == std::string::npos, d.ToDictionary().at("ChildNick") == Value("Mia"));
    }
}

TEST_F(AdminTest, ListsProgressDocumentsOfTheParentOnly) {
    ASSERT_EQ(Admin({"create-parent", "mum@example.com"}, "a long password\n").code, 0);
    auto user = SignIn("mum@example.com", "a long password");
    ASSERT_TRUE(user.IsCompleted());
    // SignIn left its app under this name, so the documents below are written as the parent and
    // not by the command.
    auto db = App::GetInstance("Secondary")->GetDatabase();
    const std::string uid = user.Result().UserId;
    Await(db.Collection("AppProgress").Document("p1").SetAsync({{"ParentId", uid}, {"ChildId", "c1"}, {"Science", 25}},
                                                               SetOptions::MergeAll));
    // Experiments is a string that holds JSON text, not a nested map.
    Await(db.Collection("AppExpProgress").Document("e1").SetAsync(
        {{"ParentId", uid}, {"ChildId", "c1"}, {"AppId", "Science"}, {"Experiments", "{}"}}, SetOptions::MergeAll));

    auto r = Admin({"list-progress", "mum@example.com"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Each row starts with the collection, then the document id, separated by tabs, with the
    // fields after them as JSON. The results of the two writes are not examined, but a failed one
    // would be missing here.
    EXPECT_NE(r.out.find("AppProgress\tp1\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Science\":25"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("AppExpProgress\te1\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 progress documents"), std::string::npos) << r.out;
}

TEST_F(AdminTest, ResetPasswordReplacesTheOldOne) {
    ASSERT_EQ(Admin({"create-parent", "mum@example.com"}, "the first password\n").code, 0);
    // Covers two things at once: the address matches in another case, and the whole "\r\n" ending
    // is dropped, since the sign-in below succeeds without a trailing "\r".
    auto r = Admin({"reset-password", "Mum@Example.com"}, "the second password\r\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // WrongPassword, as opposed to some other error, shows that the account is still there and
    // only its password changed.
    EXPECT_EQ(SignIn("mum@example.com", "the first password").Error(), ErrorCode::WrongPassword);
    EXPECT_TRUE(SignIn("mum@example.com", "the second password").IsCompleted());
    EXPECT_NE(Admin({"reset-password", "nobody@example.com"}, "the third password\n").code, 0);
}

TEST_F(AdminTest, BadSettingsAreReported) {
    // This is well-formed JSON with a number for "Apps", so the refusal has to come from checking
    // the settings' shape, not from parsing. The path lies in the content folder that Admin passes
    // to the command.
    WriteFile(root_ / "content" / "cloud" / "settings.json", "{\"Apps\": 3}");
    auto r = Admin({"list-parents"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Cloud settings"), std::string::npos) << r.err;
}
