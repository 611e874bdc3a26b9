// `arbook serve` as a process: its help, its access log, and a graceful stop on SIGTERM with a request
// still arriving.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <thread>

#include "platform/cloud/cloud_fixture.h"
#include "support/run_arbook.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;
namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using local = asio::local::stream_protocol;

namespace {

TEST(ServeCommand, HelpNamesEveryFlag) {
    auto r = arbook::testing::RunArbook({"serve", "--help"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char* flag : {"--listen", "--tls-cert", "--tls-key", "--data", "--content", "--app", "--threads",
                             "--max-connections", "--max-body", "--header-timeout", "--body-timeout", "--idle-timeout",
                             "--sign-ins-per-minute", "--grace", "--quiet", "--web"})
        EXPECT_TRUE(r.Has(flag)) << flag;
    // Start-up has to fail with exit code 1 here instead of going on to serve. Only the code is
    // checked, not the message.
    auto refused = arbook::testing::RunArbook({"serve", "--listen", "0.0.0.0:8080", "--content", ARBOOK_CONTENT_DIR,
                                               "--data", "/nonexistent-arbook-data"});
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
}

// Runs the server as a child process on a Unix socket and talks to it with blocking calls. Start
// must come first, since it sets the socket path and pid_ that the other helpers use.
class ServeProcess : public CloudTest {
protected:
    // The child is stopped before the base class tears down, because its socket, log and content
    // lie under root_. After ExitCode has reaped the child, pid_ is -1 here.
    void TearDown() override {
        arbook::testing::StopSpawned(pid_);
        CloudTest::TearDown();
    }
    void Start() {
        socket_ = (root_ / "serve.sock").string();
        log_ = (root_ / "serve.log").string();
        pid_ = arbook::testing::SpawnLogged({ARBOOK_BIN, "serve", "--listen", socket_, "--content",
                                             (root_ / "content").string(), "--data", DataDir().string(), "--app",
                                             "Secondary", "--grace", "5"},
                                            log_);
        // The socket's file appears when it is bound, a moment before the server listens: ready once it answers.
        auto answers = [&] {
            // Each try takes a fresh socket, and the error code turns a refused or missing socket
            // into false instead of an exception.
            local::socket s(io_);
            boost::system::error_code ec;
            s.connect(local::endpoint(socket_), ec);
            return !ec;
        };
        // Up to 500 tries 10 ms apart give the server about five seconds; the assertion then tries
        // once more and shows the log on failure.
        for (int i = 0; i < 500 && !answers(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(answers()) << ReadFile(log_);
    }
    local::socket Connect() {
        local::socket s(io_);
        s.connect(local::endpoint(socket_));
        return s;
    }
    std::pair<int, nlohmann::json> Send(local::socket& s, bhttp::verb method, const std::string& target,
                                        const std::string& body = "", const std::string& token = "") {
        // Version 11 means HTTP/1.1, whose connections persist by default, so a socket can carry a
        // further request after this one.
        bhttp::request<bhttp::string_body> req{method, target, 11};
        req.set(bhttp::field::host, "x");
        if (!token.empty()) req.set(bhttp::field::authorization, "Bearer " + token);
        req.body() = body;
        // Derives Content-Length from the body, so it has to follow the body's assignment.
        req.prepare_payload();
        bhttp::write(s, req);
        return Read(s);
    }
    // Status 0 stands for a connection that ended or failed before a whole response came. A body
    // that is not JSON yields a discarded value, not an exception. The buffer is local, so read
    // one response before asking for the next.
    std::pair<int, nlohmann::json> Read(local::socket& s) {
        boost::beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        boost::system::error_code ec;
        bhttp::read(s, buffer, res, ec);
        if (ec) return {0, nullptr};
        return {static_cast<int>(res.result_int()), nlohmann::json::parse(res.body(), nullptr, false)};
    }
    // Blocks until the child ends, then clears pid_ so that TearDown does not act on a reaped
    // process. Death by signal maps to 128 plus its number: an unhandled SIGTERM (15) would give
    // 143, not 0.
    int ExitCode() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Never run: every socket operation here is synchronous.
    asio::io_context io_;
    pid_t pid_ = -1;
    std::string socket_, log_;
};

TEST_F(ServeProcess, LogsEachRequestWithoutSecretsAndFinishesARequestInFlightOnSigterm) {
    const std::string uid = CreateParent("serve@example.com");
    Start();
    auto s = Connect();
    auto [status, signedIn] = Send(s, bhttp::verb::post, "/v1/sign-in",
                                   nlohmann::json{{"email", "serve@example.com"}, {"password", kPassword}}.dump());
    ASSERT_EQ(status, 200) << signedIn.dump();
    const std::string token = signedIn["token"];
    // A finished request first proves that the server holds this connection, so the later status 0
    // comes from the stop.
    auto idle = Connect();
    ASSERT_EQ(Send(idle, bhttp::verb::get, "/health").first, 200);

    // A write whose body has not all arrived when the stop comes: it is still answered.
    const std::string body = R"({"fields": {"ParentId": ")" + uid + R"(", "Step": 7}})";
    // Written by hand because Send would deliver the whole body: the header promises the full
    // length, but only the first 5 bytes follow before the signal.
    const std::string head = "PUT /v1/documents/AppProgress/p HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    asio::write(s, asio::buffer(head + body.substr(0, 5)));
    // Gives the server time to take in the partial request before the signal; the second pause
    // lets the stop begin before the rest arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    asio::write(s, asio::buffer(body.substr(5)));
    EXPECT_EQ(Read(s).first, 200);
    EXPECT_EQ(Read(idle).first, 0) << "an idle connection is closed at the stop";
    EXPECT_EQ(ExitCode(), 0);
    // Read after the process has exited, so the step must have reached the stored data, not just
    // the response.
    EXPECT_EQ(OpenPortal()->Documents("AppProgress", "serve@example.com").at(0).fields.at("Step"), Value(7));

    const std::string log = ReadFile(log_);
    EXPECT_EQ(log.find(token), std::string::npos) << "no token in the log";
    EXPECT_EQ(log.find(kPassword), std::string::npos) << "no password in the log";
    int requests = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        // Log lines that are not JSON, or carry no status, are not request records.
        if (j.is_discarded() || !j.contains("status")) continue;
        ++requests;
        for (const char* key : {"method", "path", "status", "ms"}) EXPECT_TRUE(j.contains(key)) << line;
    }
    // The sign-in, the health check and the write; Start's probes connect without sending a
    // request, so they add none.
    EXPECT_EQ(requests, 3) << log;
}

}  // namespace
