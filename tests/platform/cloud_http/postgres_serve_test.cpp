// The server on PostgreSQL: another parent's documents stay out of reach through HTTP even where the
// service's own check cannot see them, because the row policy under it hides and refuses them.
#include <gtest/gtest.h>

#include "platform/cloud/postgres_fixture.h"
#include "serve_fixture.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;
using nlohmann::json;

namespace {

class PostgresServe : public PostgresCloudTest {};

TEST_F(PostgresServe, AnotherParentsDocumentsAreHiddenAndRefusedByTheDatabase) {
    const std::string a = PgParent("a@example.com"), b = PgParent("b@example.com");
    auto server = StartServer(MakePostgresBackend({server_->App(schema_), HashCost::TestOnly, {}}), Options());
    HttpClient c(server->Port());
    auto token = [&](const std::string& email) {
        return c.Send("POST", "/v1/sign-in", json{{"email", email}, {"password", kPassword}}.dump()).body.value("token", "");
    };
    const std::string ta = token("a@example.com"), tb = token("b@example.com");
    ASSERT_EQ(c.Send("PUT", "/v1/documents/ChildInfo/kidA", json{{"fields", {{"ParentId", a}, {"ChildNick", "Ann"}}}}.dump(), ta)
                  .status,
              200);

    // The service finds no document (the row policy hides A's row from B's session)...
    EXPECT_EQ(c.Send("GET", "/v1/documents/ChildInfo/kidA", "", tb).Code(), "not-found");
    // ...so it takes B's write in B's own name as a new document, and the database refuses it.
    auto takeOver = c.Send("PUT", "/v1/documents/ChildInfo/kidA",
                           json{{"fields", {{"ParentId", b}, {"ChildNick", "Eve"}}}, {"merge", true}}.dump(), tb);
    EXPECT_EQ(takeOver.status, 403) << takeOver.body.dump();
    EXPECT_EQ(takeOver.Code(), "permission-denied");
    auto q = c.Send("POST", "/v1/query", json{{"collection", "ChildInfo"}, {"where", json::array({json::array({"ParentId", b})})}}.dump(), tb);
    EXPECT_EQ(q.body["documents"], json::array());
    EXPECT_EQ(c.Send("GET", "/v1/documents/ChildInfo/kidA", "", ta).body["fields"]["ChildNick"], "Ann");
    EXPECT_EQ(c.Send("GET", "/health").status, 200);
}

TEST_F(PostgresServe, HealthSaysWhenTheStoreDoesNotAnswer) {
    auto server = StartServer(MakePostgresBackend({server_->App(schema_), HashCost::TestOnly, {}}), Options());
    HttpClient c(server->Port());
    EXPECT_EQ(c.Send("GET", "/health").status, 200);
    // A server on a database that is not there: up, and saying so.
    PostgresConnection nowhere = server_->App(schema_);
    nowhere.conninfo += " port=1";
    auto down = StartServer(MakePostgresBackend({nowhere, HashCost::TestOnly, {}}), Options());
    HttpClient d(down->Port());
    auto h = d.Send("GET", "/health");
    EXPECT_EQ(h.status, 503);
    EXPECT_EQ(h.Code(), "unavailable");
}

}  // namespace
