// The app's remote backend against a real server: the local queue while the server is away, refusals
// that are not queued, HTTPS with a pinned authority, and the settings that name a server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "app/platform_set.h"
#include "platform/cloud/cloud_fixture.h"
#include "platform/cloud/settings.h"
#include "serve_fixture.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

namespace {

// Runs the app's remote backend against an HTTP server that each test starts in its own process,
// backed by an embedded backend on the fixture's store file. A write goes from the app through the
// backend to the server and into that file, which Stored reads back through the portal without
// using HTTP. Tests can thus tell a write that has reached the store from one still counted by
// PendingWrites. The access log shows how the writes travelled. The last test needs no fixture and
// checks which listen addresses the server's constructor accepts.
class RemoteBackendTest : public CloudTest {
protected:
    std::shared_ptr<Backend> Direct() const { return MakeEmbeddedBackend({StoreFile(), HashCost::TestOnly, {}}); }
    std::unique_ptr<http::Server> Serve(const std::string& listen = "127.0.0.1:0", std::string cert = "",
                                        std::string key = "") {
        http::ServerConfig config = QuickServerConfig();
        // The callback captures the fixture, so a server made here must be gone before the fixture
        // is. The lock lets a test read log_ while the server may still be appending to it.
        config.accessLog = [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(nlohmann::json::parse(line));
        };
        config.listen = listen;
        config.tlsCert = std::move(cert);
        config.tlsKey = std::move(key);
        return StartServer(Direct(), Options(), config);
    }
    Task<void> Step(App& app, const std::string& uid, int step) {
        // Each step writes the same document: Step is overwritten, while the merge keeps the
        // earlier keys of Steps and adds one.
        return app.GetDatabase().Collection("AppExpProgress").Document("progress").SetAsync(
            {{"ParentId", uid}, {"Step", step}, {"Steps", ValueMap{{Numbered("s", step), step}}}}, SetOptions::MergeAll);
    }
    ValueMap Stored(const std::string& email) {
        auto docs = OpenPortal()->Documents("AppExpProgress", email);
        return docs.empty() ? ValueMap{} : docs[0].fields;
    }
    std::vector<nlohmann::json> Log() {
        // Hands back a copy, so the caller can loop over it without holding the lock.
        std::lock_guard lock(logMutex_);
        return log_;
    }
    std::mutex logMutex_;
    std::vector<nlohmann::json> log_;

    static bool AllSent(App& app) {
        // The deadline turns a queue that never empties into a false result instead of a hanging
        // test.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (app.GetDatabase().PendingWrites() > 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            MainThread::Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

TEST_F(RemoteBackendTest, WritesWaitWhileTheServerIsAwayAndArriveOnceInOrder) {
    auto server = Serve();
    // Port 0 left the choice of port to the system. The chosen one is noted now because the second
    // server must listen where the app's backend already points, and the first server object is
    // gone by then.
    const std::string listen = "127.0.0.1:" + std::to_string(server->Port());
    auto remote = http::MakeRemoteBackend({server->Url(), "", std::chrono::milliseconds(2000)});
    ASSERT_TRUE(remote->Remote());
    std::string uid;
    auto app = SignedIn("Secondary", "away@example.com", &uid, remote);
    ASSERT_TRUE(Await(Step(*app, uid, 0)).IsCompleted());

    server->Stop(std::chrono::milliseconds(0));
    server.reset();
    for (int i = 1; i <= 5; ++i) {
        // Completion here means only that the write was accepted into the queue; the checks after
        // the loop show five waiting and the store still at step 0.
        auto t = Await(Step(*app, uid, i));
        ASSERT_TRUE(t.IsCompleted()) << "accepted locally while the server is away: " << t.Exception();
    }
    EXPECT_EQ(app->GetDatabase().PendingWrites(), 5u);
    EXPECT_EQ(Stored("away@example.com").at("Step"), Value(0));

    {
        // Drops what the first server logged, so that the counts below cover only requests made
        // after the return.
        std::lock_guard lock(logMutex_);
        log_.clear();
    }
    server = Serve(listen);  // back, on the same address
    ASSERT_TRUE(AllSent(*app));
    int writes = 0, batches = 0;
    for (const auto& line : Log()) {
        writes += line["method"] == "PUT";
        batches += line["path"] == "/v1/batch";
    }
    EXPECT_EQ(batches, 1) << "the queued writes went in one request";
    EXPECT_EQ(writes, 0);
    ValueMap doc = Stored("away@example.com");
    EXPECT_EQ(doc.at("Step"), Value(5));
    // Steps 0 to 5 leave six keys. Step alone would read 5 even if one of the earlier queued
    // writes had been lost.
    EXPECT_EQ(doc.at("Steps").AsMap().size(), 6u);

    // A refusal (4xx) is the answer to this very write: it faults at once and is not queued.
    auto denied = Await(app->GetDatabase().Collection("AppExpProgress").Document("x").SetAsync(
        {{"ParentId", "someone-else"}}, SetOptions::MergeAll));
    EXPECT_EQ(denied.Error(), ErrorCode::PermissionDenied);
    // JSON has no form for NaN, so this value cannot be sent as a plain number.
    auto bad = Await(app->GetDatabase().Collection("AppExpProgress").Document("y").SetAsync(
        {{"ParentId", uid}, {"x", std::nan("")}}, SetOptions::MergeAll));
    EXPECT_EQ(bad.Error(), ErrorCode::InvalidArgument);
    // Zero shows that neither refused write stayed behind in the queue.
    EXPECT_EQ(app->GetDatabase().PendingWrites(), 0u);
}

TEST_F(RemoteBackendTest, HttpsWithAPinnedAuthorityAndNotWithout) {
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl command to make a certificate";
    const auto cert = (root_ / "cert.pem").string(), key = (root_ / "key.pem").string();
    // The certificate is self-signed, so the same file serves as the server's certificate and as
    // the authority the client pins. The client connects by IP address, hence the address in
    // subjectAltName.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
                             "subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" + cert + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    auto server = Serve("127.0.0.1:0", cert, key);
    // Searching backwards from position 0 can match only at the start, so 0 means the URL has the
    // https prefix.
    ASSERT_EQ(server->Url().rfind("https://", 0), 0u);

    std::string uid;
    auto app = SignedIn("Secondary", "tls@example.com", &uid,
                        http::MakeRemoteBackend({server->Url(), cert, std::chrono::milliseconds(2000)}));
    ASSERT_TRUE(Await(Step(*app, uid, 1)).IsCompleted());
    EXPECT_EQ(Stored("tls@example.com").at("Step"), Value(1));

    // The same server, trusted by nothing the client knows: no sign-in goes out.
    auto untrusting = App::Create(Options(), "Untrusting", http::MakeRemoteBackend({server->Url(), "", std::chrono::milliseconds(2000)}));
    auto t = Await(untrusting->GetAuth().SignInWithEmailAndPasswordAsync("tls@example.com", kPassword));
    EXPECT_EQ(t.Error(), ErrorCode::Unavailable);
    // The error code alone would not show that the certificate was the reason.
    EXPECT_NE(t.Exception().find("certificate"), std::string::npos) << t.Exception();

    // Plain HTTP to the TLS port is refused, and the server goes on.
    HttpClient plain(server->Port());
    EXPECT_EQ(plain.Send("GET", "/health").status, 0);
}

TEST_F(RemoteBackendTest, SettingsNameTheServerAndRefuseSignInsInClearOverANetwork) {
    // The store a desktop run opens for the settings.
    SetStoreMaker(&app::DesktopCloudStore);
    auto server = Serve();
    // The argument is spliced in as raw JSON, so it must be a complete object. Each call
    // overwrites the same settings file before loading it.
    auto settings = [&](const std::string& store) {
        WriteFile(root_ / "data" / "cloud" / "settings.json", R"({"Store": )" + store + "}");
        return CloudSettings::Load(root_ / "content", root_ / "data");
    };
    auto ok = settings(R"({"Backend": "server", "Url": ")" + server->Url() + R"(", "TimeoutMs": 2000})");
    ASSERT_TRUE(ok.Ok()) << ok.Error();
    EXPECT_TRUE(ok.MakeBackend());
    App::DestroyAll();
    std::string uid = CreateParent("settings@example.com");
    // Takes no settings argument, so it has to run before the calls below replace the good file
    // with bad ones.
    auto app = App::CreateFromSettings("Secondary");
    auto s = Await(app->GetAuth().SignInWithEmailAndPasswordAsync("settings@example.com", kPassword));
    ASSERT_TRUE(s.IsCompleted()) << s.Exception();
    EXPECT_TRUE(Await(Step(*app, uid, 3)).IsCompleted());

    // These three already fail on loading: a scheme that is not HTTP, no URL, and a timeout of
    // zero.
    EXPECT_FALSE(settings(R"({"Backend": "server", "Url": "ftp://x"})").Ok());
    EXPECT_FALSE(settings(R"({"Backend": "server"})").Ok());
    EXPECT_FALSE(settings(R"({"Backend": "server", "Url": "https://a", "TimeoutMs": 0})").Ok());
    // Sign-ins in clear to another machine: no backend is made, every call faults with the settings.
    EXPECT_EQ(settings(R"({"Backend": "server", "Url": "http://192.0.2.1:8080"})").MakeBackend(), nullptr);
    EXPECT_THROW(http::MakeRemoteBackend({"http://192.0.2.1:8080", "", std::chrono::milliseconds(100)}), CloudError);
    // IPv6 loopback may go in clear. The backend is made although this test starts no server on
    // port 8080.
    EXPECT_TRUE(http::MakeRemoteBackend({"http://[::1]:8080", "", std::chrono::milliseconds(100)}));
    // The maker set at the start would otherwise outlast this test.
    SetStoreMaker(nullptr);
}

TEST(ServerListen, PlainHttpOnlyOnLoopbackOrAUnixSocket) {
    // The factory can return null because this test only constructs servers and sends them no
    // request.
    auto pool = std::make_shared<http::ServicePool>([]() -> std::unique_ptr<CloudService> { return nullptr; });
    struct Case {
        std::string listen;
        bool ok;
    };
    // The refusals cover plain HTTP beyond loopback, a host name in place of a numeric address, a
    // port above 65535 and a missing port.
    const Case cases[] = {{"0.0.0.0:0", false}, {"192.0.2.1:0", false}, {"127.0.0.1:0", true}, {"[::1]:0", true},
                          {"localhost:0", false}, {"127.0.0.1:99999", false}, {"127.0.0.1", false}};
    for (const auto& c : cases) {
        http::ServerConfig config;
        config.listen = c.listen;
        bool made = false;
        try {
            http::Server server(config, pool, {"k", "a", "p"});
            // Reached only if the constructor did not throw; the server is destroyed at the end of
            // this block, before the next case.
            made = true;
        } catch (const std::runtime_error& e) {
            // The refusal for all interfaces must name the option that supplies a certificate.
            if (c.listen == "0.0.0.0:0") {
                EXPECT_NE(std::string(e.what()).find("--tls-cert"), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(made, c.ok) << c.listen;
    }
}

}  // namespace
