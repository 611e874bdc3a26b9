#pragma once
// The cloud test fixture on the server store: a schema of its own on the shared throwaway PostgreSQL
// server, the app on the app's role (password from the environment, over loopback TCP) and the portal
// on the owner's role (Unix socket). Skipped, with the reason, where PostgreSQL cannot start.
#include <cstdlib>

#include "cloud_fixture.h"
#include "platform/cloud/postgres_backend.h"
#include "platform/cloud/postgres_store.h"
#include "platform/cloud/settings.h"
#include "support/postgres_server.h"

namespace arbook::cloud::testing {

class PostgresCloudTest : public CloudTest {
protected:
    void SetUp() override {
        server_ = PostgresTestServer::Shared();
        if (!server_) GTEST_SKIP() << PostgresTestServer::SkipReason();
        CloudTest::SetUp();
        schema_ = server_->NewSchema();
        setenv(kDbPasswordVariable, kAppPassword, 1);
        WriteFile(root_ / "content" / "cloud" / "settings.json", SettingsJson());
        PgPortal();  // creates the tables
    }
    void TearDown() override {
        if (!server_) return;
        CloudTest::TearDown();
        unsetenv(kDbPasswordVariable);
    }

    std::string SettingsJson() const {
        std::string app = R"({"ApiKey": ")" + std::string(kTestApiKey) + R"(", "AppId": "1:test:app", "ProjectId": ")" +
                          kProject + R"("})";
        return R"({"Apps": {"[DEFAULT]": )" + app + R"(, "Secondary": )" + app +
               R"(}, "Store": {"Backend": "postgres", "Connection": ")" + server_->App(schema_).conninfo +
               R"(", "PortalConnection": ")" + server_->Owner(schema_).conninfo +
               R"(", "TestOnlyFastPasswordHashing": true}})";
    }

    std::shared_ptr<Backend> PgBackend() const {
        return Routed(MakePostgresBackend({server_->App(schema_), HashCost::TestOnly, {}}));
    }
    std::unique_ptr<PostgresStore> PgStore(PostgresAccess access = PostgresAccess::App) const {
        if (access == PostgresAccess::App) return std::make_unique<PostgresStore>(server_->App(schema_), access);
        return std::make_unique<PostgresStore>(server_->Owner(schema_), access, "arbook_app");
    }
    std::unique_ptr<Portal> PgPortal() const {
        return std::make_unique<Portal>(PgStore(PostgresAccess::Portal), Options(), HashCost::TestOnly);
    }
    std::string PgParent(const std::string& email) const { return PgPortal()->CreateParent(email, Secret(kPassword)).userId; }

    // An app instance on the server store, signed in as a new parent.
    std::shared_ptr<App> PgSignedIn(const std::string& name, const std::string& email, std::string* userId) {
        *userId = PgParent(email);
        auto app = App::Create(Options(), name, PgBackend());
        auto t = Await(app->GetAuth().SignInWithEmailAndPasswordAsync(email, kPassword));
        EXPECT_TRUE(t.IsCompleted()) << t.Exception();
        return app;
    }

    // Records, in the database, the "Step" of every document write as it lands.
    void NoteArrivals() const {
        const std::string& s = schema_;
        server_->AsSuperuser("CREATE TABLE " + s + ".arrivals(seq bigserial PRIMARY KEY, step bigint); GRANT INSERT ON " +
                             s + ".arrivals TO arbook_app; GRANT USAGE ON SEQUENCE " + s +
                             ".arrivals_seq_seq TO arbook_app; CREATE FUNCTION " + s +
                             ".note_arrival() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO " + s +
                             ".arrivals(step) VALUES ((NEW.search->>'Step')::bigint); RETURN NEW; END $$; "
                             "CREATE TRIGGER note_arrival AFTER INSERT OR UPDATE ON " + s +
                             ".documents FOR EACH ROW EXECUTE FUNCTION " + s + ".note_arrival()");
    }
    std::vector<long long> Arrivals() const {
        std::vector<long long> out;
        for (const auto& v : server_->Column("SELECT step FROM " + schema_ + ".arrivals ORDER BY seq"))
            out.push_back(std::stoll(v));
        return out;
    }

    PostgresTestServer* server_ = nullptr;
    std::string schema_;
};

}  // namespace arbook::cloud::testing
