// Two `arbook serve` processes behind HAProxy on one PostgreSQL, children completing steps through the
// proxy while one server is killed outright and later PostgreSQL restarts: every step arrives, once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <thread>

#include "platform/cloud/postgres_fixture.h"
#include "serve_fixture.h"
#include "support/run_arbook.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

namespace {

// Binding to port 0 makes the system pick an unused port. The acceptor closes on return, which
// frees the number for the process that is then told to listen on it.
unsigned short FreePort() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return a.local_endpoint().port();
}

// HttpClient's constructor throws while nothing listens on the port, and a connection closed
// without an answer gives status 0. Both become false here, so WaitFor can poll this while the
// processes start.
bool Healthy(unsigned short port) {
    try {
        HttpClient c(port);
        return c.Send("GET", "/health").status == 200;
    } catch (const std::exception&) {
        return false;
    }
}

class ScaleOut : public PostgresCloudTest {
protected:
    void TearDown() override {
        for (pid_t p : children_) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
        PostgresCloudTest::TearDown();
    }
    // The pid is recorded at once, so TearDown ends the process even when a failed ASSERT leaves
    // the test early.
    pid_t Spawn(std::vector<std::string> args, const std::string& log) {
        pid_t pid = arbook::testing::SpawnLogged(std::move(args), log);
        children_.push_back(pid);
        return pid;
    }
    // The pid must leave children_ once it is reaped: the system may give the number to another
    // process, which TearDown would then kill.
    void Kill(pid_t pid) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::erase(children_, pid);
    }
    // The condition is tried before the clock is read, so one that already holds passes whatever
    // the limit. The limit is checked between tries and does not interrupt a slow one.
    static bool WaitFor(const std::function<bool()>& ok, std::chrono::seconds limit = std::chrono::seconds(20)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!ok()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    std::string LogOf(unsigned short port) const { return (root_ / Numbered("serve", port)).string() + ".log"; }
    std::vector<pid_t> children_;
};

TEST_F(ScaleOut, StepsArriveOnceThroughTheSurvivorWhenAServerIsKilledAndWhenTheDatabaseRestarts) {
    if (std::system("command -v haproxy >/dev/null 2>&1") != 0) GTEST_SKIP() << "HAProxy is not installed";
    const unsigned short p1 = FreePort(), p2 = FreePort(), front = FreePort();
    std::vector<pid_t> servers;
    for (unsigned short p : {p1, p2})
        servers.push_back(Spawn({ARBOOK_BIN, "serve", "--listen", "127.0.0.1:" + std::to_string(p), "--content",
                                 (root_ / "content").string(), "--data", DataDir().string(), "--app", "Secondary",
                                 "--quiet", "--threads", "2"},
                                LogOf(p)));
    const auto config = root_ / "haproxy.cfg";
    // With redispatch, a retry after a failed connection may go to the other server instead of the
    // dead one.
    std::string cfg = "global\n  maxconn 200\ndefaults\n  mode http\n  timeout connect 500ms\n  timeout client 10s\n"
                      "  timeout server 5s\n  retries 3\n  option redispatch\nfrontend f\n  bind 127.0.0.1:";
    cfg += std::to_string(front);
    cfg += "\n  default_backend b\nbackend b\n  balance roundrobin\n  option httpchk GET /health\n";
    for (unsigned short p : {p1, p2}) {
        cfg += "  server ";
        cfg += Numbered("s", p);
        cfg += " 127.0.0.1:";
        cfg += std::to_string(p);
        // One failed check takes a server out of the rotation and one good check brings it back,
        // so a killed server is noticed after about 100 ms.
        cfg += " check inter 100ms fall 1 rise 1\n";
    }
    WriteFile(config, cfg);
    // -db keeps HAProxy in the foreground, so the pid that Spawn records is the proxy itself.
    Spawn({"haproxy", "-db", "-f", config.string()}, (root_ / "haproxy.log").string());
    // The proxy answers as soon as one server is up, so both servers are also asked directly.
    ASSERT_TRUE(WaitFor([&] { return Healthy(p1) && Healthy(p2) && Healthy(front); }))
        << ReadFile(root_ / "haproxy.log") << ReadFile(LogOf(p1));

    constexpr int kChildren = 4, kSteps = 60;
    auto remote = http::MakeRemoteBackend({"http://127.0.0.1:" + std::to_string(front), "", std::chrono::milliseconds(2000)});
    std::vector<std::shared_ptr<App>> apps;
    std::vector<std::string> uids(kChildren);
    for (int c = 0; c < kChildren; ++c) {
        const std::string email = Numbered("child", c) + "@example.com";
        uids[c] = PgParent(email);
        apps.push_back(App::Create(Options(), Numbered("Child", c), remote));
        ASSERT_TRUE(Await(apps.back()->GetAuth().SignInWithEmailAndPasswordAsync(email, kPassword)).IsCompleted());
    }
    // MergeAll keeps the earlier entries: after steps 1, 2 and 3, Step is 3 and Steps holds three
    // keys. A lost write therefore shows up as a missing key.
    auto step = [&](int c, int s) {
        return apps[c]->GetDatabase().Collection("AppExpProgress").Document(Numbered("progress", c)).SetAsync(
            {{"ParentId", uids[c]}, {"Step", s}, {"Steps", ValueMap{{Numbered("s", s), s}}}}, SetOptions::MergeAll);
    };
    for (int s = 1; s <= kSteps; ++s) {
        if (s == kSteps / 3) Kill(servers[0]);        // one server dies outright in the middle
        // With 60 steps, the server dies before step 20, the database stops before step 40 and
        // returns before step 45. The tasks of steps 40 to 44 must complete all the same.
        if (s == 2 * kSteps / 3) server_->Stop();     // then the database goes away...
        if (s == 2 * kSteps / 3 + 5) server_->Start();  // ...and comes back
        for (int c = 0; c < kChildren; ++c) {
            auto t = Await(step(c, s));
            ASSERT_TRUE(t.IsCompleted()) << "step " << s << ": " << t.Exception();
        }
    }
    for (auto& app : apps)
        ASSERT_TRUE(WaitFor([&] {
            MainThread::Drain();
            return app->GetDatabase().PendingWrites() == 0;
        }, std::chrono::seconds(60)));
    for (int c = 0; c < kChildren; ++c) {
        auto docs = PgPortal()->Documents("AppExpProgress", Numbered("child", c) + "@example.com");
        ASSERT_EQ(docs.size(), 1u);
        // An older step applied after the last one would leave a smaller number here.
        EXPECT_EQ(docs[0].fields.at("Step"), Value(kSteps));
        EXPECT_EQ(docs[0].fields.at("Steps").AsMap().size(), static_cast<std::size_t>(kSteps)) << "every step arrived";
    }
    // 4 children times 60 steps makes 240 rows. The documents alone could not show a repeated
    // write, because merging the same step again changes nothing.
    EXPECT_EQ(server_->Column("SELECT count(*) FROM " + schema_ + ".applied_writes")[0],
              std::to_string(kChildren * kSteps))
        << "each step applied once";
}

}  // namespace
