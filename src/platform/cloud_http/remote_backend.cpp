#include "platform/cloud_http/remote_backend.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <optional>

#include "platform/cloud/error.h"
#include "platform/cloud/settings.h"
#include "platform/cloud/value_codec.h"
#include "platform/cloud_http/wire.h"

namespace arbook::cloud::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using json = nlohmann::json;

// A batch of queued writes stays well under the server's body limit.
constexpr std::size_t kBatchBytes = kMaxBodyBytes / 2;
// The largest answer read (a query's documents).
constexpr std::size_t kMaxAnswerBytes = 64 * 1024 * 1024;

struct Url {
    bool tls = false;
    std::string host;
    std::string port;
};

Url ParseUrl(const std::string& text) {
    auto bad = [&](const std::string& why) {
        throw CloudError(ErrorCode::InvalidSettings, "Store.Url \"" + text + "\" " + why);
    };
    Url u;
    std::string rest;
    if (text.rfind("https://", 0) == 0) {
        u.tls = true;
        rest = text.substr(8);
    } else if (text.rfind("http://", 0) == 0) {
        rest = text.substr(7);
    } else {
        bad("must start with https:// (or http:// to a loopback address)");
    }
    if (auto slash = rest.find('/'); slash != std::string::npos) {
        if (rest.substr(slash) != "/") bad("must name only the server (no path)");
        rest.resize(slash);
    }
    if (!rest.empty() && rest.front() == '[') {
        auto close = rest.find(']');
        if (close == std::string::npos) bad("has an unclosed [");
        u.host = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') bad("has text after the address");
        u.port = rest.empty() ? "" : rest.substr(1);
    } else {
        auto colon = rest.rfind(':');
        u.host = rest.substr(0, colon);
        u.port = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    if (u.host.empty()) bad("names no server");
    if (u.port.empty()) u.port = u.tls ? "443" : "80";
    if (!std::all_of(u.port.begin(), u.port.end(), [](char c) { return c >= '0' && c <= '9'; }) || u.port.size() > 5)
        bad("has a port that is not a number");
    if (!u.tls) {
        error_code ec;
        auto address = asio::ip::make_address(u.host, ec);
        if (u.host != "localhost" && (ec || !address.is_loopback()))
            bad("sends sign-ins in clear: use https:// for a server that is not on this machine");
    }
    return u;
}

struct Answer {
    int status = 0;
    json body;  // null when empty
};

// One kept-alive connection to the server, used by one worker thread. Each step runs on a private
// io_context with the stream's own timeout, so a call never waits longer than the configured time.
class Connection {
public:
    Connection(Url url, const RemoteBackendConfig& config, const AppOptions& options)
        : url_(std::move(url)), timeout_(config.timeout), options_(options) {
        if (url_.tls) {
            tls_.emplace(asio::ssl::context::tls_client);
            tls_->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                              asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                              asio::ssl::context::no_tlsv1_1);
            tls_->set_verify_mode(asio::ssl::verify_peer);
            error_code ec;
            if (!config.caFile.empty())
                tls_->load_verify_file(config.caFile, ec);
            else
                tls_->set_default_verify_paths(ec);
            if (ec)
                throw CloudError(ErrorCode::InvalidSettings,
                                 "the certificate authority for the cloud server cannot be loaded: " + ec.message());
        }
    }

    Answer Send(bhttp::verb method, const std::string& target, const std::string& body, const std::string& bearer) {
        bhttp::request<bhttp::string_body> req{method, target, 11};
        req.set(bhttp::field::host, url_.host);
        req.set(bhttp::field::user_agent, "arbook");
        req.set("X-Arbook-Project", options_.ProjectId);
        req.set("X-Arbook-Api-Key", options_.ApiKey);
        if (!bearer.empty()) req.set(bhttp::field::authorization, "Bearer " + bearer);
        if (!body.empty()) req.set(bhttp::field::content_type, "application/json");
        req.body() = body;
        req.keep_alive(true);
        req.prepare_payload();
        for (int attempt = 0;; ++attempt) {
            const bool reused = open_;
            std::string failure;
            bool answered = false;
            try {
                if (!open_) Open();
                bhttp::response_parser<bhttp::string_body> parser;
                parser.body_limit(kMaxAnswerBytes);
                error_code ec = Exchange(req, parser, answered);
                if (!ec) {
                    auto& res = parser.get();
                    if (!res.keep_alive()) Close();
                    Answer a;
                    a.status = static_cast<int>(res.result_int());
                    if (!res.body().empty()) {
                        try {
                            a.body = ParseBody(res.body());
                        } catch (const CloudError&) {
                            a.body = nullptr;
                        }
                    }
                    std::fill(req.body().begin(), req.body().end(), '\0');
                    return a;
                }
                failure = ec == beast::error::timeout ? "no answer within " + std::to_string(timeout_.count()) + " ms"
                                                      : ec.message();
            } catch (const boost::system::system_error& e) {
                failure = e.code().message();
            }
            Close();
            // A kept-alive connection the server had closed meanwhile: the request went nowhere, so it is
            // sent once more on a new one.
            if (reused && !answered && attempt == 0) continue;
            std::fill(req.body().begin(), req.body().end(), '\0');
            throw CloudError(ErrorCode::Unavailable, "the cloud server " + url_.host + ":" + url_.port +
                                                         " cannot be reached (" + failure + ")");
        }
    }

private:
    beast::tcp_stream& Lowest() { return tls_ ? beast::get_lowest_layer(*tlsStream_) : *plain_; }

    // Runs the asynchronous operation started by `start` to its end on the private context.
    template <class Start>
    error_code Run(Start start) {
        error_code result = asio::error::would_block;
        start([&](error_code ec, auto&&...) { result = ec; });
        io_.restart();
        io_.run();
        return result;
    }

    void Open() {
        tcp::resolver resolver(io_);
        error_code ec;
        auto endpoints = resolver.resolve(url_.host, url_.port, ec);
        if (ec) throw boost::system::system_error(ec);
        if (tls_) {
            tlsStream_.emplace(io_, *tls_);
            if (!SSL_set_tlsext_host_name(tlsStream_->native_handle(), url_.host.c_str()))
                throw boost::system::system_error(error_code(static_cast<int>(::ERR_get_error()),
                                                             asio::error::get_ssl_category()));
            tlsStream_->set_verify_callback(asio::ssl::host_name_verification(url_.host));
        } else {
            plain_.emplace(io_);
        }
        Lowest().expires_after(timeout_);
        ec = Run([&](auto handler) { Lowest().async_connect(endpoints, [handler](error_code e, const tcp::endpoint&) mutable { handler(e); }); });
        if (!ec) Lowest().socket().set_option(tcp::no_delay(true), ec);
        if (!ec && tls_) {
            Lowest().expires_after(timeout_);
            ec = Run([&](auto handler) { tlsStream_->async_handshake(asio::ssl::stream_base::client, handler); });
        }
        if (ec) {
            Close();
            throw boost::system::system_error(ec);
        }
        open_ = true;
        buffer_.clear();
    }

    template <class Parser>
    error_code Exchange(bhttp::request<bhttp::string_body>& req, Parser& parser, bool& answered) {
        Lowest().expires_after(timeout_);
        auto write = [&](auto& stream) {
            return Run([&](auto handler) { bhttp::async_write(stream, req, handler); });
        };
        error_code ec = tls_ ? write(*tlsStream_) : write(*plain_);
        if (ec) return ec;
        auto read = [&](auto& stream) {
            return Run([&](auto handler) { bhttp::async_read(stream, buffer_, parser, handler); });
        };
        ec = tls_ ? read(*tlsStream_) : read(*plain_);
        // Bytes of an answer came: the server had the request, so it is not sent again on a failure.
        answered = parser.got_some() || buffer_.size() > 0;
        Lowest().expires_never();
        return ec;
    }

    void Close() {
        if (plain_ || tlsStream_) {
            error_code ignored;
            Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
            Lowest().close();
        }
        plain_.reset();
        tlsStream_.reset();
        open_ = false;
        buffer_.clear();
    }

    Url url_;
    std::chrono::milliseconds timeout_;
    AppOptions options_;
    asio::io_context io_;
    std::optional<asio::ssl::context> tls_;
    std::optional<beast::tcp_stream> plain_;
    std::optional<beast::ssl_stream<beast::tcp_stream>> tlsStream_;
    beast::flat_buffer buffer_;
    bool open_ = false;
};

[[noreturn]] void Fail(const Answer& a) {
    std::string name, message = "the cloud server answered " + std::to_string(a.status);
    if (a.body.is_object() && a.body.contains("error") && a.body["error"].is_object()) {
        const json& e = a.body["error"];
        if (e.contains("code") && e["code"].is_string()) name = e["code"].get<std::string>();
        if (e.contains("message") && e["message"].is_string()) message = e["message"].get<std::string>();
    }
    // Whatever the server's trouble, a 5xx may pass later: the write waits in the local queue.
    ErrorCode code = a.status >= 500 ? ErrorCode::Unavailable : CodeFromName(name, a.status);
    throw CloudError(code, message);
}

const json& Field(const Answer& a, const char* key) {
    if (!a.body.is_object() || !a.body.contains(key))
        throw CloudError(ErrorCode::Internal, std::string("the cloud server's answer lacks \"") + key + "\"");
    return a.body[key];
}

std::string TextField(const Answer& a, const char* key) {
    const json& v = Field(a, key);
    if (!v.is_string()) throw CloudError(ErrorCode::Internal, std::string("the cloud server's \"") + key + "\" is not text");
    return v.get<std::string>();
}

std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::strict); }

class RemoteService : public Service {
public:
    RemoteService(Url url, const RemoteBackendConfig& config, const AppOptions& options)
        : connection_(std::move(url), config, options) {}

    // Whether the server serves the app's project with the app's key; throws CloudError.
    void CheckProject() {
        Answer a = connection_.Send(bhttp::verb::get, "/v1/project", "", "");
        if (a.status != 200) Fail(a);
    }

    SignInResult SignIn(const std::string& email, const Secret& password) override {
        CheckPasswordSize(password.view());
        std::string body = Dump({{"email", email}, {"password", std::string(password.view())}});
        Answer a = connection_.Send(bhttp::verb::post, "/v1/sign-in", body, "");
        std::fill(body.begin(), body.end(), '\0');
        if (a.status != 200) Fail(a);
        return {TextField(a, "uid"), TextField(a, "email"), TextField(a, "token")};
    }

    void SignOut(const std::string& token) override {
        if (token.empty()) return;
        Answer a = connection_.Send(bhttp::verb::post, "/v1/sign-out", "", token);
        if (a.status != 204 && a.status != 401) Fail(a);
    }

    void Set(const std::string& token, const std::string& collection, const std::string& id, const ValueMap& fields,
             bool merge, const std::string& writeId) override {
        if (token.empty()) throw CloudError(ErrorCode::Unauthenticated, "No parent is signed in.");
        // What no store could hold is refused here, as every backend does, before it is on the wire
        // (JSON has no NaN, and a write the server refused would not be queued anyway).
        EncodeFieldsInto(fields, scratch_);
        json body = {{"fields", FieldsToJson(fields)}, {"merge", merge}};
        if (!writeId.empty()) body["writeId"] = writeId;
        Answer a = connection_.Send(bhttp::verb::put, "/v1/documents/" + EncodeSegment(collection) + "/" + EncodeSegment(id),
                                    Dump(body), token);
        if (a.status != 200) Fail(a);
    }

    // Queued writes in one request (POST /v1/batch), as many as fit well under the server's body limit.
    std::vector<WriteOutcome> SetMany(const std::string& token, const std::vector<const QueuedWrite*>& writes) override {
        json list = json::array();
        std::size_t bytes = 0;
        for (const QueuedWrite* w : writes) {
            try {
                EncodeFieldsInto(w->fields, scratch_);
            } catch (const CloudError&) {
                break;  // the writes before it go first; alone, it is refused below
            }
            json one = {{"collection", w->collection}, {"id", w->id}, {"fields", FieldsToJson(w->fields)},
                        {"merge", w->merge}};
            if (!w->writeId.empty()) one["writeId"] = w->writeId;
            std::size_t size = Dump(one).size();
            if (!list.empty() && bytes + size > kBatchBytes) break;
            bytes += size;
            list.push_back(std::move(one));
        }
        // One write (or one no store could hold, or one too large for a batch) goes as it would alone.
        if (list.size() <= 1) return Service::SetMany(token, {writes.begin(), writes.begin() + (writes.empty() ? 0 : 1)});
        if (token.empty()) throw CloudError(ErrorCode::Unauthenticated, "No parent is signed in.");
        Answer a = connection_.Send(bhttp::verb::post, "/v1/batch", Dump({{"writes", std::move(list)}}), token);
        if (a.status != 200) Fail(a);
        const json& results = Field(a, "results");
        std::vector<WriteOutcome> out;
        if (!results.is_array()) throw CloudError(ErrorCode::Internal, "the cloud server's \"results\" is not a list");
        for (const auto& r : results) {
            if (!r.is_object() || !r.contains("error")) {
                out.push_back({});
                continue;
            }
            const json& e = r["error"];
            std::string name = e.is_object() && e.contains("code") && e["code"].is_string() ? e["code"].get<std::string>() : "";
            std::string message = e.is_object() && e.contains("message") && e["message"].is_string()
                                      ? e["message"].get<std::string>()
                                      : "refused";
            ErrorCode code = CodeFromName(name, 400);
            out.push_back({code, CloudError(code, message).what()});
        }
        return out;
    }

    std::vector<StoredDocument> Query(const std::string& token, const std::string& collection,
                                      const std::vector<FieldFilter>& filters) override {
        if (token.empty()) throw CloudError(ErrorCode::Unauthenticated, "No parent is signed in.");
        json where = json::array();
        for (const auto& f : filters) where.push_back(json::array({f.field, ValueToJson(f.value)}));
        Answer a = connection_.Send(bhttp::verb::post, "/v1/query",
                                    Dump({{"collection", collection}, {"where", std::move(where)}}), token);
        if (a.status != 200) Fail(a);
        const json& docs = Field(a, "documents");
        std::vector<StoredDocument> out;
        if (!docs.is_array()) throw CloudError(ErrorCode::Internal, "the cloud server's \"documents\" is not a list");
        out.reserve(docs.size());
        for (const auto& d : docs) {
            if (!d.is_object() || !d.contains("id") || !d["id"].is_string() || !d.contains("fields"))
                throw CloudError(ErrorCode::Internal, "the cloud server sent a document without its id or fields");
            out.push_back({d["id"].get<std::string>(), JsonToFields(d["fields"])});
        }
        return out;
    }

    bool SessionLive(const std::string& token) override {
        if (token.empty()) return false;
        Answer a = connection_.Send(bhttp::verb::get, "/v1/me", "", token);
        if (a.status == 200) return true;
        if (a.status == 401) return false;
        Fail(a);
    }

private:
    Connection connection_;
    std::string scratch_;
};

class RemoteBackend : public Backend {
public:
    explicit RemoteBackend(RemoteBackendConfig config) : config_(std::move(config)), url_(ParseUrl(config_.url)) {}
    std::unique_ptr<Service> Connect(const AppOptions& options) override {
        if (options.ProjectId.empty() || options.ApiKey.empty())
            throw CloudError(ErrorCode::InvalidSettings, "the app's cloud settings lack a project id or an API key");
        auto service = std::make_unique<RemoteService>(url_, config_, options);
        service->CheckProject();
        return service;
    }
    bool Remote() const override { return true; }

private:
    RemoteBackendConfig config_;
    Url url_;
};

}  // namespace

std::shared_ptr<Backend> MakeRemoteBackend(RemoteBackendConfig config) {
    return std::make_shared<RemoteBackend>(std::move(config));
}

std::shared_ptr<Backend> RemoteBackendFromSettings(const StoreSettings& store) {
    try {
        return MakeRemoteBackend({store.url, store.caFile.string(), std::chrono::milliseconds(store.timeoutMs)});
    } catch (const CloudError&) {
        return nullptr;
    }
}

}  // namespace arbook::cloud::http
