#pragma once
// The HTTP API of a cloud project, apart from the transport: a request (method, target, bearer token,
// JSON body) in, a status and JSON body out. The rules are the service's (CloudService); this maps
// them onto paths and status codes, and adds what only a server needs: a limit on sign-in attempts
// per client address.
//
//   GET  /v1/project                                  200 {"projectId"}: the app's project and key are this server's
//   POST /v1/sign-in {"email", "password"}            200 {"token", "uid", "email"}
//   POST /v1/sign-out                                 204
//   GET  /v1/me                                       200 {"uid", "email"}
//   GET  /v1/documents/{collection}/{id}              200 {"id", "fields"}, or 404
//   PUT  /v1/documents/{collection}/{id} {"fields", "merge", "writeId"}   200 {"id"}
//   POST /v1/documents/{collection} {"fields"}        201 {"id"} (made by the server)
//   GET  /v1/documents/{collection}?where=F&equals=V  200 {"documents": [{"id", "fields"}, ...]} (text values)
//   POST /v1/query {"collection", "where": [["F", value], ...]}            the same, with typed values
//   POST /v1/batch {"writes": [{"collection", "id", "fields", "merge", "writeId"}, ...]}
//                                                     200 {"results": [{} or {"error": {...}}, ...]}
//   GET  /health                                      200 when the store answers, 503 otherwise
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/cloud/cloud_service.h"

namespace arbook::cloud::http {

// The project's connections (CloudService over the store), shared by the server's threads: a call
// takes one for its length. Opened on demand.
class ServicePool {
public:
    using Opener = std::function<std::unique_ptr<CloudService>()>;
    explicit ServicePool(Opener open) : open_(std::move(open)) {}

    class Lease {
    public:
        Lease(ServicePool& pool, std::unique_ptr<CloudService> s, std::string caller)
            : pool_(pool), service_(std::move(s)), caller_(std::move(caller)) {}
        ~Lease() { pool_.Return(std::move(service_), std::move(caller_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        CloudService* operator->() const { return service_.get(); }
        CloudService& operator*() const { return *service_; }

    private:
        ServicePool& pool_;
        std::unique_ptr<CloudService> service_;
        std::string caller_;
    };
    // Throws CloudError when a new connection cannot be opened. `caller` (a session's token) prefers the
    // connection that last served it: it knows the caller's documents as it wrote them, so that a merge
    // onto them on a server store is one round trip.
    Lease Take(const std::string& caller = "");

private:
    struct Idle {
        std::unique_ptr<CloudService> service;
        std::string caller;
    };
    void Return(std::unique_ptr<CloudService> service, std::string caller);
    Opener open_;
    std::mutex mutex_;
    std::vector<Idle> idle_;
};

struct ApiRequest {
    std::string method;  // "GET", "PUT", ...
    std::string target;  // path and query, as sent
    std::string bearer;  // the token of "Authorization: Bearer ...", or ""
    bool malformedAuthorization = false;
    std::string body;
    std::string client;  // the peer's address, for the sign-in limit
    // The app's project and API key (X-Arbook-Project, X-Arbook-Api-Key), when it sends them.
    std::string projectId, apiKey;
};

struct ApiResponse {
    int status = 200;
    std::string body;  // JSON, or empty (204)
};

struct SignInLimit {
    int attempts = 30;  // per client address and window
    std::chrono::milliseconds window{60'000};
};

class Api {
public:
    // `project`: the project served; an app that names another project or key is refused.
    Api(std::shared_ptr<ServicePool> pool, AppOptions project, SignInLimit limit);
    // Never throws: every failure is an error body.
    ApiResponse Handle(const ApiRequest& request);

private:
    ApiResponse Route(const ApiRequest& request);
    // True when `client` may try another sign-in now; counts the attempt.
    bool AdmitSignIn(const std::string& client, std::int64_t& retryMs);

    std::shared_ptr<ServicePool> pool_;
    AppOptions project_;
    std::string keyDigest_;
    SignInLimit limit_;
    struct Window {
        std::chrono::steady_clock::time_point start;
        int attempts = 0;
    };
    std::mutex limitMutex_;
    std::map<std::string, Window> windows_;
};

}  // namespace arbook::cloud::http
