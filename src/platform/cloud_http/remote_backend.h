#pragma once
// The app's side of `arbook serve`: a backend whose every call is one HTTP request to the project's
// server, made on the app instance's worker thread through the platform's transport (transport.h: a kept-alive
// Boost.Beast connection per instance on the desktop, the browser's fetch in the page). The server store's rules hold: the app's local queue keeps the writes the server could not
// take (it was out of reach, answered 5xx or too late), and a refusal (4xx) faults the call.
#include <chrono>
#include <memory>
#include <string>

#include "platform/cloud/service.h"

namespace arbook::cloud {
struct StoreSettings;
}

namespace arbook::cloud::http {

struct RemoteBackendConfig {
    // "https://host[:port]"; "http://" only to a loopback address (nothing in clear on a network).
    std::string url;
    // PEM file of the certificate authority the server's certificate must come from; empty: the
    // system's authorities.
    std::string caFile;
    // Connecting, and each request from sending to the last byte of its answer.
    std::chrono::milliseconds timeout{15'000};
};

// Throws CloudError(InvalidSettings) for a URL it cannot use.
std::shared_ptr<Backend> MakeRemoteBackend(RemoteBackendConfig config);

// The backend the cloud settings' "Backend": "server" names; null for a URL it cannot use.
std::shared_ptr<Backend> RemoteBackendFromSettings(const StoreSettings& store);

}  // namespace arbook::cloud::http
