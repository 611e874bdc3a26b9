/*
 * Checks how cloud settings are read from two JSON files, merged, validated and turned into app
 * instances. Each settings test puts files under the fixture's root and then calls
 * CloudSettings::Load, which reads them afresh and reports trouble through Ok and Error instead of
 * throwing. The later tests go a step further and build App instances, which are found again by
 * name until App::DestroyAll. A usable content file is already in place when a test starts, so a
 * test that needs another state has to remove or overwrite it before loading.
 */
#include <gtest/gtest.h>

#include "cloud_fixture.h"
#include "platform/cloud/settings.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

class SettingsTest : public CloudTest {
protected:
    // The lower layer of the two: its values stand unless the data folder's file sets the same
    // key.
    std::filesystem::path ContentFile() const { return root_ / "content" / "cloud" / "settings.json"; }
    std::filesystem::path DataFile() const { return root_ / "data" / "cloud" / "settings.json"; }
};

TEST_F(SettingsTest, DataFolderWinsKeyByKey) {
    // Gives Secondary a key but no ProjectId, so the checks below hold only if the files are
    // merged at the innermost level. Replacing the whole Apps or Secondary object would lose the
    // ProjectId.
    WriteFile(DataFile(), R"({"Apps": {"Secondary": {"ApiKey": "deployed-key"}}, "Store": {"File": "cloud/live.sqlite"}})");
    auto s = CloudSettings::Load();
    ASSERT_TRUE(s.Ok()) << s.Error();
    auto secondary = s.Options("Secondary");
    ASSERT_TRUE(secondary);
    EXPECT_EQ(secondary->ApiKey, "deployed-key");
    EXPECT_EQ(secondary->ProjectId, kProject);  // kept from the content folder's file
    // The default app appears only in the content file, so overriding one app must leave the
    // others as they were.
    EXPECT_EQ(s.Options(App::kDefaultName)->ApiKey, kTestApiKey);
    // A relative store path is resolved against the data folder, so "cloud/live.sqlite" ends up as
    // DataDir()/cloud/live.sqlite.
    EXPECT_EQ(s.StoreFile(), DataDir() / "cloud" / "live.sqlite");
    EXPECT_EQ(s.PasswordHashCost(), HashCost::TestOnly);
    // An app name found in neither file gives an empty result, not an error.
    EXPECT_FALSE(s.Options("Tertiary"));
}

TEST_F(SettingsTest, DataFolderAloneIsEnough) {
    std::filesystem::remove(ContentFile());
    WriteFile(DataFile(), TestSettingsJson());
    EXPECT_TRUE(CloudSettings::Load().Ok());
}

TEST_F(SettingsTest, BadSettingsGiveOneClearErrorWithoutTheKey) {
    // Planted as an API key, in a connection string, in a connection URI and as the content of a
    // password file, so one search of the error text covers each of these ways to leak it.
    const std::string secretKey = "sk-do-not-print-4471";
    // An empty content means that no settings file is written at all; mentions is the fragment the
    // error has to contain.
    struct Case {
        const char* name;
        std::string content;
        const char* mentions;
    };
    // In "broken JSON" the comma after the key is missing, so a message that quotes the text
    // around the fault would print the key. "typo" shows that setting names are case-sensitive:
    // AppID is unknown where AppId is meant. 1e400 lies beyond the largest double, about 1.8e308,
    // and the last row nests 60000 lists where 300 levels are allowed.
    const Case cases[] = {
        {"missing files", "", "no cloud settings"},
        {"broken JSON", R"({"Apps": {"Secondary": {"ApiKey": ")" + secretKey + R"(" "AppId": 1}}})", "settings.json:1"},
        {"missing key", R"({"Apps": {"Secondary": {"AppId": "a", "ProjectId": "p"}}})", "Apps.Secondary.ApiKey is missing"},
        {"key not text", R"({"Apps": {"Secondary": {"ApiKey": 5, "AppId": "a", "ProjectId": "p"}}})", "ApiKey must be"},
        {"typo", R"({"Apps": {"Secondary": {"ApiKey": ")" + secretKey + R"(", "AppID": "a", "ProjectId": "p"}}})",
         "unknown setting \"AppID\""},
        {"no apps", R"({"Store": {}})", "no app instance"},
        {"escaping store path",
         R"({"Apps": {"S": {"ApiKey": "k", "AppId": "a", "ProjectId": "p"}}, "Store": {"File": "../../etc/x"}})",
         "inside the data folder"},
        {"absolute store path",
         R"({"Apps": {"S": {"ApiKey": "k", "AppId": "a", "ProjectId": "p"}}, "Store": {"File": "/tmp/x.sqlite"}})",
         "inside the data folder"},
        {"unknown backend",
         R"({"Apps": {"S": {"ApiKey": "k", "AppId": "a", "ProjectId": "p"}}, "Store": {"Backend": "mongodb"}})",
         "is not known"},
        {"server store without a connection",
         R"({"Apps": {"S": {"ApiKey": "k", "AppId": "a", "ProjectId": "p"}}, "Store": {"Backend": "postgres"}})",
         "Store.Connection is missing"},
        {"password in the settings",
         R"({"Apps": {"S": {"ApiKey": "k", "AppId": "a", "ProjectId": "p"}}, "Store": {"Backend": "postgres", )"
         R"("Connection": "host=db dbname=arbook user=app password=)" + secretKey + R"("}})",
         "holds a password"},
        {"password in a connection URI",
         R"({"Apps": {"S": {"ApiKey": "k", "AppId": "a", "ProjectId": "p"}}, "Store": {"Backend": "postgres", )"
         R"("Connection": "postgresql://app:)" + secretKey + R"(@db/arbook"}})",
         "holds a password"},
        {"password file others can read",
         R"({"Apps": {"S": {"ApiKey": "k", "AppId": "a", "ProjectId": "p"}}, "Store": {"Backend": "postgres", )"
         R"("Connection": "host=db dbname=arbook", "PasswordFile": "open-password"}})",
         "readable by nobody else"},
        {"number beyond a double", "{\"Store\": {\"File\": 1e400}}", "settings.json:1: number overflow"},
        {"nested 60000 deep", "{\"Store\": " + std::string(60000, '[') + std::string(60000, ']') + "}",
         "settings.json:1: nested deeper than 300 levels"},
    };
    WriteFile(root_ / "data" / "open-password", secretKey);
    // Mode 0644 lets the group and others read the file, which is what the "open-password" row
    // must be refused for. The mode is set explicitly so that the umask of the test run plays no
    // part.
    std::filesystem::permissions(root_ / "data" / "open-password", std::filesystem::perms(0644));
    for (const auto& c : cases) {
        // Removed for each row so that nothing carries over from the row before, and so that
        // "missing files" really starts without a file. This test writes no settings file in the
        // data folder, so the content file alone decides the result.
        std::filesystem::remove(ContentFile());
        if (!c.content.empty()) WriteFile(ContentFile(), c.content);
        auto s = CloudSettings::Load();
        EXPECT_FALSE(s.Ok()) << c.name;
        EXPECT_NE(s.Error().find(c.mentions), std::string::npos) << c.name << ": " << s.Error();
        // The fragment must be found and the secret must not, so a message that is helpful but
        // quotes the key still fails.
        EXPECT_EQ(s.Error().find(secretKey), std::string::npos) << c.name << ": " << s.Error();
    }
}

TEST_F(SettingsTest, ServerStorePasswordComesFromTheEnvironmentOrAnOwnerOnlyFile) {
    // The password file is named relative to the data folder: "pw" is the file written below at
    // data/pw.
    const std::string store = R"({"Apps": {"S": {"ApiKey": "k", "AppId": "a", "ProjectId": "p"}}, "Store": {)"
                              R"("Backend": "postgres", "Connection": "host=db dbname=arbook user=app", )"
                              R"("PortalConnection": "host=db dbname=arbook user=owner", "PasswordFile": "pw"}})";
    WriteFile(ContentFile(), store);
    // Only the first line is the password; the line break and what follows it are dropped.
    WriteFile(root_ / "data" / "pw", "from-the-file\nignored");
    // Owner-only access is required, since a file that others can read is refused.
    std::filesystem::permissions(root_ / "data" / "pw", std::filesystem::perms(0600));
    // The variable takes precedence over the file, so a value inherited from the shell would hide
    // what the file gives.
    unsetenv(kDbPasswordVariable);
    auto s = CloudSettings::Load();
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_EQ(s.Store().connection.conninfo, "host=db dbname=arbook user=app");
    EXPECT_EQ(s.Store().connection.password, "from-the-file");
    EXPECT_EQ(s.Store().portalConnection.conninfo, "host=db dbname=arbook user=owner");
    // The password belongs to the store connection alone; the portal connection does not inherit
    // it.
    EXPECT_EQ(s.Store().portalConnection.password, "");
    EXPECT_TRUE(s.MakeBackend()->Remote());

    // The file is still there, so this shows which source wins. The settings have to be loaded
    // again, because the object loaded above keeps what it read.
    setenv(kDbPasswordVariable, "from-the-environment", 1);
    EXPECT_EQ(CloudSettings::Load().Store().connection.password, "from-the-environment");
    // The environment belongs to the whole process, so a value left here would reach later tests.
    unsetenv(kDbPasswordVariable);
}

TEST_F(SettingsTest, InstanceFromBadSettingsFaultsEveryCall) {
    // Valid JSON without a single app. Creating the instance still succeeds, and the settings
    // error surfaces in the calls made on it.
    WriteFile(ContentFile(), R"({"Apps": {}})");
    auto app = App::CreateFromSettings("Secondary");
    ASSERT_TRUE(app);
    auto t = Await(app->GetAuth().SignInWithEmailAndPasswordAsync("a@b.c", "password1"));
    EXPECT_EQ(t.Error(), ErrorCode::InvalidSettings);
    // The last argument asks for a prefix match. The count spans both the creation and the
    // sign-in, so the fault is logged once and not again per call.
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cloud app \"Secondary\": Cloud settings: ", true), 1);
}

TEST_F(SettingsTest, InstancesByNameAndCreatingAgainReturnsTheSame) {
    // Looking up a name does not create the instance.
    EXPECT_FALSE(App::GetInstance("Secondary"));
    auto secondary = App::CreateFromSettings("Secondary");
    EXPECT_EQ(App::CreateFromSettings("Secondary"), secondary);
    // Passing options for a name that is already taken also returns the existing instance.
    EXPECT_EQ(App::Create(*CloudSettings::Load().Options("Secondary"), "Secondary"), secondary);
    EXPECT_EQ(App::GetInstance("Secondary"), secondary);
    EXPECT_EQ(secondary->Name(), "Secondary");
    EXPECT_EQ(secondary->Options().ProjectId, kProject);

    auto def = App::DefaultInstance();
    EXPECT_EQ(def->Name(), App::kDefaultName);
    EXPECT_EQ(App::DefaultInstance(), def);
    EXPECT_NE(def, secondary);

    // Both work against the settings' store.
    std::string uid = CreateParent("both@example.com");
    auto t = Await(secondary->GetAuth().SignInWithEmailAndPasswordAsync("both@example.com", kPassword));
    EXPECT_TRUE(t.IsCompleted()) << t.Exception();
    EXPECT_EQ(t.Result().UserId, uid);

    // The local handles are still in scope here, yet the name no longer finds an instance.
    App::DestroyAll();
    EXPECT_FALSE(App::GetInstance("Secondary"));
}
