#pragma once
// How the remote backend's requests reach `arbook serve`: one request in, its answer out. The service logic
// (remote_backend.cpp) is the same everywhere; the transport is the platform's: Boost.Beast over a kept-alive
// connection on the desktop (beast_transport.cpp), the browser's fetch in the page (web/fetch_transport.cpp).
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/cloud_http/remote_backend.h"

namespace arbook::cloud::http {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;  // "GET", "POST", "PUT"
    std::string path;    // "/v1/sign-in", escaped
    HttpHeaders headers;
    std::string body;    // may hold a password: the transport wipes its own copies
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    std::string body;
};

// No answer came (the server out of reach, the connection lost, too late); what() says why.
struct TransportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The server a transport speaks to, from the checked "Store.Url".
struct ServerAddress {
    bool tls = false;
    std::string host;  // without the brackets of an IPv6 address
    std::string port;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Throws TransportError when no answer came; any status is an answer.
    virtual HttpResponse Send(const HttpRequest& request) = 0;
};

// The platform's transport, one per app instance (used by its worker thread only). Throws
// CloudError(InvalidSettings) for a certificate authority file that cannot be loaded.
std::unique_ptr<HttpTransport> MakeHttpTransport(const ServerAddress& server, const RemoteBackendConfig& config);

}  // namespace arbook::cloud::http
