// Refusals through real HTTP: every one with its code and status, and the server still answering.
#include <gtest/gtest.h>

#include <thread>

#include "platform/cloud/cloud_fixture.h"
#include "serve_fixture.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;
using nlohmann::json;

namespace {

// Each test starts with parents A and B signed in over HTTP and with A's document a1 at Step 1,
// which the refusals must leave untouched.
class ServeSecurity : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        uidA_ = CreateParent("a@example.com");
        uidB_ = CreateParent("b@example.com");
        http::ServerConfig config = QuickServerConfig();
        // The two sign-ins below count towards these six. The refusal table adds two more, which
        // makes four, so its bad sign-ins get their own codes and not 429.
        config.signIns.attempts = 6;
        server_ = StartServer(MakeEmbeddedBackend({StoreFile(), HashCost::TestOnly, {}}), Options(), config);
        tokenA_ = SignIn("a@example.com");
        tokenB_ = SignIn("b@example.com");
        HttpClient c(Port());
        ASSERT_EQ(c.Send("PUT", "/v1/documents/AppProgress/a1", R"({"fields": {"ParentId": ")" + uidA_ + R"(", "Step": 1}})",
                         tokenA_).status,
                  200);
    }
    // The health check runs before the server goes, so each test also proves that the server
    // outlived its requests. The server is then stopped before the base class cleans up.
    void TearDown() override {
        ExpectHealthy();
        server_.reset();
        CloudTest::TearDown();
    }

    unsigned short Port() const { return server_->Port(); }
    // A function that returns a value cannot use ASSERT, so a failed sign-in is recorded and the
    // test goes on. An error answer without a token gives an empty string, and Send then leaves
    // out the Authorization header.
    std::string SignIn(const std::string& email) {
        HttpClient c(Port());
        auto a = c.Send("POST", "/v1/sign-in", json{{"email", email}, {"password", kPassword}}.dump());
        EXPECT_EQ(a.status, 200) << a.body.dump();
        return a.body.value("token", "");
    }
    // A new connection is opened on purpose: it shows that the server still accepts clients, not
    // just that an old connection lives on.
    void ExpectHealthy() {
        HttpClient c(Port());
        EXPECT_EQ(c.Send("GET", "/health").status, 200) << "the server stopped answering";
    }
    // Writes raw bytes, then reads the answer (status 0: the connection was closed without one).
    HttpAnswer Raw(const std::string& bytes) {
        HttpClient c(Port());
        boost::system::error_code ec;  // the server may refuse before it has read everything
        boost::asio::write(c.Socket(), boost::asio::buffer(bytes), ec);
        return c.Read();
    }

    std::unique_ptr<http::Server> server_;
    std::string uidA_, uidB_, tokenA_, tokenB_;
};

TEST_F(ServeSecurity, RequestsWithoutAGoodSessionOrForAnotherParentAreRefused) {
    // Both bodies carry Step 2 while the stored document has Step 1, so a refused write that got
    // through would show in the final comparison.
    const std::string own = R"({"fields": {"ParentId": ")" + uidA_ + R"(", "Step": 2}, "merge": true})";
    const std::string handedOver = R"({"fields": {"ParentId": ")" + uidB_ + R"(", "Step": 2}, "merge": true})";
    struct Case {
        const char* what;
        std::string method, target, body, token;
        int status;
        const char* code;
    };
    // A missing or unknown session gives 401, a good session on the other parent's data 403, and a
    // malformed request 400. The id with quotes gets 404 because it is looked up as plain text and
    // matches no document. 9223372036854775808 is 2^63, one more than a signed 64-bit integer can
    // hold.
    const Case cases[] = {
        {"no token", "GET", "/v1/me", "", "", 401, "unauthenticated"},
        {"no token, a write", "PUT", "/v1/documents/AppProgress/a1", own, "", 401, "unauthenticated"},
        {"a made-up token", "GET", "/v1/documents/AppProgress/a1", "", std::string(64, 'f'), 401, "unauthenticated"},
        {"a token that is no token", "GET", "/v1/me", "", "a b", 401, "unauthenticated"},
        {"B reads A's document", "GET", "/v1/documents/AppProgress/a1", "", tokenB_, 403, "permission-denied"},
        {"B writes A's document", "PUT", "/v1/documents/AppProgress/a1", handedOver, tokenB_, 403, "permission-denied"},
        {"B writes in A's name", "PUT", "/v1/documents/AppProgress/b1", own, tokenB_, 403, "permission-denied"},
        {"B queries A's documents", "GET", "/v1/documents/AppProgress?where=ParentId&equals=" + uidA_, "", tokenB_, 403,
         "permission-denied"},
        {"B queries everyone's", "POST", "/v1/query", R"({"collection": "AppProgress", "where": []})", tokenB_, 403,
         "permission-denied"},
        {"A hands a document to B", "PUT", "/v1/documents/AppProgress/a1", handedOver, tokenA_, 403, "permission-denied"},
        {"an id that climbs out", "GET", "/v1/documents/AppProgress/..%2F..%2Fetc%2Fpasswd", "", tokenA_, 400,
         "invalid-argument"},
        {"a collection that is ..", "GET", "/v1/documents/../a1", "", tokenA_, 400, "invalid-argument"},
        {"an id crafted as SQL", "GET", "/v1/documents/AppProgress/a1'%20OR%20'1'%3D'1", "", tokenA_, 404, "not-found"},
        {"an e-mail crafted as SQL", "POST", "/v1/sign-in", R"({"email": "' OR 1=1 --", "password": "x"})", "", 404,
         "user-not-found"},
        {"a wrong password", "POST", "/v1/sign-in", R"({"email": "a@example.com", "password": "nope"})", "", 401,
         "wrong-password"},
        {"a body that is not JSON", "PUT", "/v1/documents/AppProgress/a1", "{", tokenA_, 400, "invalid-argument"},
        {"fields that are a list", "PUT", "/v1/documents/AppProgress/a1", R"({"fields": []})", tokenA_, 400,
         "invalid-argument"},
        {"a number beyond 64 bits", "PUT", "/v1/documents/AppProgress/a1",
         R"({"fields": {"ParentId": ")" + uidA_ + R"(", "n": 9223372036854775808}})", tokenA_, 400,
         "invalid-argument"},
        {"an unknown path", "GET", "/v1/nothing", "", tokenA_, 404, "not-found"},
    };
    // Each case gets its own connection, so a refusal that closes it cannot disturb the next case.
    for (const auto& c : cases) {
        HttpClient client(Port());
        HttpAnswer a = client.Send(c.method, c.target, c.body, c.token);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body.dump();
        EXPECT_EQ(a.Code(), c.code) << c.what << ": " << a.body.dump();
    }
    // Nothing of the refused writes arrived.
    HttpClient c(Port());
    // The whole fields object is compared, so an added field would be noticed as well as a changed
    // Step.
    auto a = c.Send("GET", "/v1/documents/AppProgress/a1", "", tokenA_);
    EXPECT_EQ(a.body["fields"], (json{{"ParentId", uidA_}, {"Step", 1}}));
    EXPECT_EQ(c.Send("GET", "/v1/documents/AppProgress/b1", "", tokenB_).status, 404);
}

TEST_F(ServeSecurity, SignOutAndAPasswordResetEndTheSessionAtOnce) {
    HttpClient c(Port());
    // The token must work first, otherwise the 401 after signing out would prove nothing.
    ASSERT_EQ(c.Send("GET", "/v1/me", "", tokenB_).status, 200);
    ASSERT_EQ(c.Send("POST", "/v1/sign-out", "", tokenB_).status, 204);
    EXPECT_EQ(c.Send("GET", "/v1/me", "", tokenB_).Code(), "unauthenticated");

    ASSERT_EQ(c.Send("GET", "/v1/documents/AppProgress/a1", "", tokenA_).status, 200);
    // The reset is made through the portal and not by an HTTP request, yet the server must refuse
    // the old token on the very next call over the same open connection.
    OpenPortal()->ResetPassword("a@example.com", Secret("another password 1"));
    auto a = c.Send("GET", "/v1/documents/AppProgress/a1", "", tokenA_);
    EXPECT_EQ(a.status, 401);
    EXPECT_EQ(a.Code(), "unauthenticated");
}

TEST_F(ServeSecurity, OversizedDeepAndSlowRequestsAreRefusedWithoutStoppingTheServer) {
    // 100 MiB announced: refused from the header, before the body is sent (only a few bytes follow).
    auto big = Raw("PUT /v1/documents/AppProgress/a1 HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + tokenA_ +
                   "\r\nContent-Length: 104857600\r\n\r\n{\"fields\":");
    // Had the server waited for the announced body, the 400 ms body timeout would have given 408
    // instead.
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.Code(), "resource-exhausted");

    // The same in chunks, with no length given: refused once the body passes the limit.
    {
        HttpClient c(Port());
        boost::asio::write(c.Socket(), boost::asio::buffer("POST /v1/query HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
                                                           "chunked\r\n\r\n"
                                                           "" + std::string()));
        // Chunk sizes are written in hexadecimal: 10000 is 65536 bytes, so 40 chunks come to 2.5
        // MiB. No closing zero-length chunk is sent. The request also carries no token, so 413
        // instead of 401 shows that size is judged before the session.
        const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
        HttpAnswer a;
        boost::system::error_code ec;
        // A write error means that the server has stopped taking the body. The loop ends there and
        // the answer is read next.
        for (int i = 0; i < 40 && !ec; ++i) boost::asio::write(c.Socket(), boost::asio::buffer(chunk), ec);
        a = c.Read();
        EXPECT_EQ(a.status, 413) << a.body.dump();
    }

    // The brackets balance, so this is well-formed JSON and its depth is what gets refused. At
    // about 20 kB it stays under the size limit, hence 400 and not 413.
    std::string deep(10000, '[');
    deep += std::string(10000, ']');
    HttpClient c(Port());
    auto d = c.Send("PUT", "/v1/documents/AppProgress/a1", R"({"fields": {"x": )" + deep + "}}", tokenA_);
    EXPECT_EQ(d.status, 400);
    EXPECT_EQ(d.Code(), "invalid-argument");

    auto huge = Raw("GET /v1/me HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(64 * 1024, 'a') + "\r\n\r\n");
    EXPECT_EQ(huge.status, 431);
    EXPECT_EQ(huge.Code(), "resource-exhausted");

    auto garbage = Raw("NOT HTTP AT ALL\r\n\r\n");
    EXPECT_EQ(garbage.status, 400);
    EXPECT_EQ(garbage.Code(), "invalid-argument");

    // A client sending its request a byte at a time, slower than the header time allows.
    {
        HttpClient slow(Port());
        const std::string request = "GET /v1/me HTTP/1.1\r\nHost: x\r\n\r\n";
        boost::system::error_code ec;
        // The 32 bytes would take about 3.2 seconds at this pace, against a header timeout of 400
        // ms. Each gap is just 100 ms, so a timer restarted by every byte would not fire: the
        // limit has to cover the header as a whole.
        for (char ch : request) {
            if (boost::asio::write(slow.Socket(), boost::asio::buffer(&ch, 1), ec); ec) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        auto a = slow.Read();
        EXPECT_EQ(a.status, 408);
        EXPECT_EQ(a.Code(), "resource-exhausted");
    }
    // A body that stops coming.
    auto stalled = Raw("PUT /v1/documents/AppProgress/a1 HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{");
    // One of the 100 announced bytes was sent, so the body timeout of 400 ms ends the wait.
    EXPECT_EQ(stalled.status, 408);
    EXPECT_EQ(stalled.Code(), "resource-exhausted");
}

TEST_F(ServeSecurity, SignInsFromOneAddressAreLimited) {
    HttpClient c(Port());
    // Two were made in SetUp; the limit is six a minute.
    int refused = 0;
    for (int i = 0; i < 6; ++i) {
        auto a = c.Send("POST", "/v1/sign-in", R"({"email": "nobody@example.com", "password": "x"})");
        if (a.status == 429) {
            EXPECT_EQ(a.Code(), "too-many-requests");
            ++refused;
        }
    }
    // Six allowed less the two from SetUp leaves four, so the fifth and sixth tries are refused.
    // SetUp's sign-ins succeeded and these fail, so both kinds count.
    EXPECT_EQ(refused, 2);
    // Calls of a signed-in parent go on.
    EXPECT_EQ(c.Send("GET", "/v1/me", "", tokenA_).status, 200);
}

TEST_F(ServeSecurity, ConnectionsBeyondTheCapAreToldSoAndClosed) {
    http::ServerConfig config = QuickServerConfig();
    config.limits.maxConnections = 2;
    // A second server carries the low cap, so the health check in TearDown, which asks server_, is
    // not affected by it.
    auto capped = StartServer(MakeEmbeddedBackend({StoreFile(), HashCost::TestOnly, {}}), Options(), config);
    HttpClient one(capped->Port()), two(capped->Port());
    // A client's connect can return before the server has accepted it. An answered request proves
    // that each connection is counted, and both stay open to hold the two places.
    ASSERT_EQ(one.Send("GET", "/health").status, 200);
    ASSERT_EQ(two.Send("GET", "/health").status, 200);
    HttpClient three(capped->Port());
    // Nothing is sent on the third connection: the server answers 503 on its own as soon as it has
    // accepted it.
    auto a = three.Read();
    EXPECT_EQ(a.status, 503);
    EXPECT_EQ(a.Code(), "resource-exhausted");
    EXPECT_EQ(one.Send("GET", "/health").status, 200);
}

}  // namespace

namespace {

TEST_F(ServeSecurity, ABatchAppliesItsWritesInOrderAndRefusesEachOnItsOwn) {
    // The writeId is built from the id and the step, such as "w-a21" and "w-a22" for the two
    // writes to a2. Sending the same batch again repeats these ids, which lets the store recognise
    // the writes.
    auto write = [](const std::string& id, const std::string& owner, int step) {
        return json{{"collection", "AppProgress"}, {"id", id}, {"fields", {{"ParentId", owner}, {"Step", step}}},
                    {"merge", true}, {"writeId", "w-" + id + std::to_string(step)}};
    };
    // Two good writes to a2 surround one that names B as owner, and the last lacks its collection
    // and fields. The refusals in between must not stop the write that follows them.
    json batch = {{"writes", {write("a2", uidA_, 1), write("a1", uidB_, 9), write("a2", uidA_, 2), json{{"id", "x"}}}}};
    HttpClient c(Port());
    auto a = c.Send("POST", "/v1/batch", batch.dump(), tokenA_);
    // The batch as a whole answers 200 even though two writes are refused. Each result sits at the
    // index of its write: an empty object for success, an error object otherwise.
    ASSERT_EQ(a.status, 200) << a.body.dump();
    const json& r = a.body["results"];
    ASSERT_EQ(r.size(), 4u) << a.body.dump();
    EXPECT_EQ(r[0], json::object());
    EXPECT_EQ(r[1]["error"]["code"], "permission-denied");
    EXPECT_EQ(r[2], json::object());
    EXPECT_EQ(r[3]["error"]["code"], "invalid-argument");
    // Step 2 proves the order, since the reverse would have left 1.
    EXPECT_EQ(c.Send("GET", "/v1/documents/AppProgress/a2", "", tokenA_).body["fields"]["Step"], 2);
    // Sent again (an answer lost): applied once, nothing changes.
    ASSERT_EQ(c.Send("PUT", "/v1/documents/AppProgress/a2", R"({"fields": {"ParentId": ")" + uidA_ + R"(", "Step": 3}})",
                     tokenA_).status,
              200);
    EXPECT_EQ(c.Send("POST", "/v1/batch", batch.dump(), tokenA_).status, 200);
    // Applying the batch a second time would have put Step back to 2.
    EXPECT_EQ(c.Send("GET", "/v1/documents/AppProgress/a2", "", tokenA_).body["fields"]["Step"], 3);
    // Without a session the whole batch is refused, not each write on its own.
    EXPECT_EQ(c.Send("POST", "/v1/batch", batch.dump(), "").status, 401);
}

}  // namespace
