#pragma once
// `arbook serve`'s server in the test process, on a free loopback port, over a backend the test
// made (the test's SQLite file or PostgreSQL schema), and a plain HTTP client for requests by hand.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/cloud/cloud_service.h"
#include "platform/cloud_http/remote_backend.h"
#include "platform/cloud_http/server.h"

namespace arbook::cloud::testing {

// The project's connections through the backend's own service.
inline std::shared_ptr<http::ServicePool> PoolOver(std::shared_ptr<Backend> direct, AppOptions options) {
    return std::make_shared<http::ServicePool>([direct, options] {
        std::unique_ptr<Service> s = direct->Connect(options);
        auto* cs = dynamic_cast<CloudService*>(s.get());
        if (!cs) throw std::logic_error("the backend runs no CloudService");
        s.release();
        return std::unique_ptr<CloudService>(cs);
    });
}

// Short limits, so that the refusals they cause come quickly.
inline http::ServerConfig QuickServerConfig() {
    http::ServerConfig c;
    c.listen = "127.0.0.1:0";
    c.threads = 3;
    c.limits.headerTimeout = std::chrono::milliseconds(400);
    c.limits.bodyTimeout = std::chrono::milliseconds(400);
    c.limits.idleTimeout = std::chrono::milliseconds(5000);
    return c;
}

inline std::unique_ptr<http::Server> StartServer(std::shared_ptr<Backend> direct, AppOptions options,
                                                 http::ServerConfig config = QuickServerConfig()) {
    auto server = std::make_unique<http::Server>(std::move(config), PoolOver(std::move(direct), options), options);
    server->Start();
    return server;
}

// A connection through the server that keeps the server running while it lives.
class KeepingServer : public Service {
public:
    KeepingServer(std::unique_ptr<Service> remote, std::shared_ptr<http::Server> server)
        : remote_(std::move(remote)), server_(std::move(server)) {}
    SignInResult SignIn(const std::string& email, const Secret& password) override { return remote_->SignIn(email, password); }
    void SignOut(const std::string& token) override { remote_->SignOut(token); }
    void Set(const std::string& token, const std::string& collection, const std::string& id, const ValueMap& fields,
             bool merge, const std::string& writeId) override {
        remote_->Set(token, collection, id, fields, merge, writeId);
    }
    std::vector<StoredDocument> Query(const std::string& token, const std::string& collection,
                                      const std::vector<FieldFilter>& filters) override {
        return remote_->Query(token, collection, filters);
    }
    bool SessionLive(const std::string& token) override { return remote_->SessionLive(token); }

private:
    std::unique_ptr<Service> remote_;  // first: closed before the server stops
    std::shared_ptr<http::Server> server_;
};

// A backend that reaches `direct`'s store through a server of its own, started at the first
// connection (with that connection's project) and stopped with the backend and its connections.
class OverHttp : public Backend {
public:
    explicit OverHttp(std::shared_ptr<Backend> direct) : direct_(std::move(direct)) {}
    std::unique_ptr<Service> Connect(const AppOptions& options) override {
        std::lock_guard lock(mutex_);
        if (!server_) {
            server_ = StartServer(direct_, options);
            remote_ = http::MakeRemoteBackend({server_->Url(), "", std::chrono::milliseconds(5000)});
        }
        return std::make_unique<KeepingServer>(remote_->Connect(options), server_);
    }
    // As the store below: a write the server answers "unavailable" waits in the local queue where the
    // store's own would.
    bool Remote() const override { return direct_->Remote(); }

    static std::shared_ptr<Backend> Wrap(std::shared_ptr<Backend> direct) {
        return std::make_shared<OverHttp>(std::move(direct));
    }

private:
    std::shared_ptr<Backend> direct_;
    std::mutex mutex_;
    std::shared_ptr<http::Server> server_;
    std::shared_ptr<Backend> remote_;
};

struct HttpAnswer {
    int status = 0;
    nlohmann::json body;
    std::string Code() const {
        return body.is_object() && body.contains("error") ? body["error"].value("code", "") : "";
    }
};

// A connection to the server, kept alive between requests.
class HttpClient {
public:
    explicit HttpClient(unsigned short port) : socket_(io_) {
        socket_.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    }
    HttpAnswer Send(const std::string& method, const std::string& target, const std::string& body = "",
                    const std::string& token = "") {
        namespace bhttp = boost::beast::http;
        bhttp::request<bhttp::string_body> req{bhttp::string_to_verb(method), target, 11};
        req.set(bhttp::field::host, "127.0.0.1");
        if (!token.empty()) req.set(bhttp::field::authorization, "Bearer " + token);
        req.body() = body;
        req.prepare_payload();
        bhttp::write(socket_, req);
        return Read();
    }
    HttpAnswer Read() {
        namespace bhttp = boost::beast::http;
        bhttp::response<bhttp::string_body> res;
        boost::system::error_code ec;
        bhttp::read(socket_, buffer_, res, ec);
        if (ec) return {};
        HttpAnswer a;
        a.status = static_cast<int>(res.result_int());
        a.body = nlohmann::json::parse(res.body(), nullptr, false);
        return a;
    }
    boost::asio::ip::tcp::socket& Socket() { return socket_; }

private:
    boost::asio::io_context io_;
    boost::asio::ip::tcp::socket socket_;
    boost::beast::flat_buffer buffer_;
};

}  // namespace arbook::cloud::testing
