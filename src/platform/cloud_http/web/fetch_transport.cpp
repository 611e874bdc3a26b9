// The browser's transport to `arbook serve`: the page's fetch (XMLHttpRequest underneath), synchronous, as the
// remote backend's calls are made on the app instance's worker thread (a Web Worker, where a synchronous request
// is allowed; the page's own thread must never block on the network). The page and the API share one origin
// (`arbook serve --web`), so no CORS is involved; the browser keeps its own connections alive.
#include <emscripten/fetch.h>
#include <emscripten/threading.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/cloud_http/transport.h"

namespace arbook::cloud::http {
namespace {

class FetchTransport : public HttpTransport {
public:
    FetchTransport(const ServerAddress& server, const RemoteBackendConfig& config)
        : origin_(std::string(server.tls ? "https://" : "http://") +
                  (server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host) + ":" +
                  server.port),
          timeout_(config.timeout) {}

    HttpResponse Send(const HttpRequest& request) override {
        if (emscripten_is_main_browser_thread())
            throw TransportError("a request to the server from the page's own thread, which must not wait");
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strncpy(attr.requestMethod, request.method.c_str(), sizeof(attr.requestMethod) - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
        // Only the asynchronous form honours a timeout; a synchronous request ends with the browser's own.
        attr.timeoutMSecs = static_cast<unsigned long>(timeout_.count());
        std::vector<const char*> headers;
        for (const auto& [name, value] : request.headers) {
            headers.push_back(name.c_str());
            headers.push_back(value.c_str());
        }
        headers.push_back(nullptr);
        attr.requestHeaders = headers.data();
        // The fetch copies the body into the browser's request; this copy is the caller's to wipe.
        attr.requestData = request.body.empty() ? nullptr : request.body.data();
        attr.requestDataSize = request.body.size();
        const std::string url = origin_ + request.path;
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
        if (!fetch) throw TransportError("the browser refused the request");
        HttpResponse res;
        res.status = fetch->status;
        if (fetch->data && fetch->numBytes > 0) res.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        if (std::size_t size = emscripten_fetch_get_response_headers_length(fetch)) {
            std::string text(size + 1, '\0');
            emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
            if (char** pairs = emscripten_fetch_unpack_response_headers(text.c_str())) {
                for (char** p = pairs; p[0] && p[1]; p += 2) res.headers.emplace_back(p[0], p[1]);
                emscripten_fetch_free_unpacked_response_headers(pairs);
            }
        }
        const std::string statusText = fetch->statusText;
        emscripten_fetch_close(fetch);
        // Status 0: no answer (refused, reset, blocked, or the browser's own timeout).
        if (res.status == 0)
            throw TransportError(statusText.empty() ? "no answer from " + origin_ : statusText);
        return res;
    }

private:
    std::string origin_;
    std::chrono::milliseconds timeout_;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeHttpTransport(const ServerAddress& server, const RemoteBackendConfig& config) {
    return std::make_unique<FetchTransport>(server, config);
}

}  // namespace arbook::cloud::http
