#pragma once
// The HTTP/1.1 server of a cloud project (Boost.Beast over Boost.Asio): keep-alive, TLS through
// OpenSSL, a TCP address or a Unix socket. Every request is bounded (request line and headers, body,
// time to send the headers and the body, connections at once), answered with a JSON body, and logged
// as one JSON line without its token or body. With a web folder, the paths outside the API are its files.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/cloud_http/api.h"

namespace arbook::cloud::http {

struct ServerLimits {
    std::size_t headerBytes = 16 * 1024;  // request line and headers
    std::size_t bodyBytes = 1024 * 1024;
    std::chrono::milliseconds headerTimeout{10'000};  // from a request's first byte to its last header
    std::chrono::milliseconds bodyTimeout{30'000};
    std::chrono::milliseconds idleTimeout{120'000};   // a kept-alive connection with no request
    std::size_t maxConnections = 20'000;
};

struct ServerConfig {
    // "ADDRESS:PORT" ("127.0.0.1:8080", "[::1]:0" for any free port), or a Unix socket path (with a "/").
    std::string listen = "127.0.0.1:8080";
    std::string tlsCert, tlsKey;  // PEM files; both or neither
    // Each thread runs its own share of the connections and blocks on the store while it answers one
    // (and may hold one store connection). 0: two per core, from 8 to 64.
    int threads = 0;
    ServerLimits limits;
    SignInLimit signIns;
    // A folder of the app's web files served beside the API (web_files.h); none when empty.
    std::string webRoot;
    // One JSON line per request; nothing is written when empty.
    std::function<void(const std::string&)> accessLog;
};

class Server {
public:
    // Binds at once; throws std::runtime_error with a clear text (address in use, plain HTTP on a
    // public address, a certificate that cannot be read).
    Server(ServerConfig config, std::shared_ptr<ServicePool> pool, AppOptions project);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // The bound port (TCP), e.g. when the configuration asked for port 0.
    unsigned short Port() const;
    // "http://127.0.0.1:PORT" or "https://..."; for a Unix socket, its path.
    std::string Url() const;

    // Runs the server's threads in the background.
    void Start();
    // Stops taking connections, closes idle ones, lets requests in flight finish for at most `grace`,
    // then closes the rest and joins the threads. Safe to call more than once and from any thread
    // but the server's own.
    void Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    // Blocks until Stop has finished.
    void Wait();

    std::size_t Connections() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace arbook::cloud::http
